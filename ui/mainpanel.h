#pragma once
// The main window's top panel: the load and header buttons, the "Flip" check box, the two
// contrast scroll bars with their labels and the version text, each with its object name.
#include <cstdint>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QScrollBar;
class QToolButton;

struct MainPanel {
    QFrame* frame;        // Panel1
    QToolButton* load;    // Loadbutton, showing the load command
    QToolButton* header;  // InfoButton, showing the header command
    QCheckBox* flip;      // Flipcheck, checked
    QScrollBar* upper;    // Upperscrollbar, at 100
    QLabel* upperLevel;   // LblUpper
    QScrollBar* lower;    // LowerScrollBar, at 0
    QLabel* lowerLevel;   // LblLower
};

// A panel without parent (the caller lays it out) whose buttons show the two commands.
MainPanel MakeMainPanel(QAction* load, QAction* header);

// A level as an integer image's label shows it, and as a float image's (exactly).
void ShowLevel(QLabel* label, std::int32_t level);
void ShowLevel(QLabel* label, double level);
// A level in physical units, the held value it stands for in the tooltip.
void ShowScaledLevel(QLabel* label, double physical, std::int32_t held);
