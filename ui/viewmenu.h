#pragma once
// The "Ansicht" menu: how the picture is shown. Its keys work application-wide, in
// whichever of the program's windows has the focus (the header window too). Further
// entries (submenus, colour tables) are added to the menu it makes.
#include <array>

#include "ui/preferences.h"

class QAction;
class QMenu;
class QMenuBar;
class QObject;

struct ViewMenu {
    QMenu* menu;            // "Ansicht", object name View1
    QAction* zoomIn;        // "Vergrößern", Ctrl++ and Ctrl+=; Vergroessern1
    QAction* zoomOut;       // "Verkleinern", Ctrl+-; Verkleinern1
    QAction* originalSize;  // "Originalgröße", Ctrl+0; Originalgroesse1
    QAction* wholeImage;    // "Ganzes Bild", F; GanzesBild1
};

// Adds the menu at the end of bar; owner owns its commands.
ViewMenu AddViewMenu(QMenuBar& bar, QObject& owner);

// "Zoom beim Laden" (ZoomBeimLaden1): the zoom a newly loaded picture gets, exclusive and
// checkable in kZoomsOnLoad order ("Wie zuvor" checked, "Ganzes Bild", "Originalgröße 1:1").
struct ZoomOnLoadMenu {
    QMenu* menu;
    std::array<QAction*, std::size(kZoomsOnLoad)> choices;
};

// Adds the submenu at the end of view; owner owns its commands.
ZoomOnLoadMenu AddZoomOnLoadMenu(QMenu& view, QObject& owner);
