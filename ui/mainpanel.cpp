// The top panel of the main window: its controls at their fixed places, with their object names.
#include "ui/mainpanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "display/levels.h"
#include "ui/levelscrollbar.h"

namespace {
// Fixed height of the frame: the lowest row starts at y 40 and its scroll bars are 13 high, so
// they end at 53, inside the 57.
constexpr int kPanelHeight = 57;

// A tool button showing command's picture and hint, no text, taking no focus.
QToolButton* MakePictureButton(QWidget* parent, const QString& name, QRect geometry, QAction* command)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // The default action gives the button the command's icon and tool tip, and a click triggers
    // the command; the button follows later changes to the action.
    button->setDefaultAction(command);
    button->setGeometry(geometry);
    button->setIconSize(QSize(16, 16));
    // Without focus, clicking a picture button leaves the keyboard focus where it was, for example
    // on a scroll bar.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A label at position, sized to its text; adjustSize keeps the whole text visible, and ShowLevel
// repeats it whenever the text changes.
QLabel* MakeLabel(QWidget* parent, const QString& name, QPoint position, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(position);
    label->adjustSize();
    return label;
}

// A contrast scroll bar: 0 to 100 in steps of 1 for arrows and page clicks.
QScrollBar* MakeLevelScrollBar(QWidget* parent, const QString& name, QPoint position, int start)
{
    auto* bar = new LevelScrollBar(parent);
    bar->setObjectName(name);
    bar->setGeometry(QRect(position, QSize(121, 13)));
    bar->setRange(0, 100);
    bar->setSingleStep(1);
    // Page step equal to the single step, so an arrow or a click in the trough both move the value
    // by 1, for example from 100 to 99.
    bar->setPageStep(1);
    bar->setValue(start);
    // Strong focus takes both Tab and clicks, so the arrow keys can move the bar.
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}
}  // namespace

MainPanel MakeMainPanel(QAction* load, QAction* header)
{
    MainPanel panel {};
    // Made without parent; every control below is its child through Qt's object tree and goes with
    // it.
    panel.frame = new QFrame;
    panel.frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel.frame->setFixedHeight(kPanelHeight);
    panel.frame->setObjectName(QStringLiteral("Panel1"));
    QWidget* parent = panel.frame;

    panel.load = MakePictureButton(parent, QStringLiteral("Loadbutton"), QRect(8, 8, 25, 25), load);
    panel.header = MakePictureButton(parent, QStringLiteral("InfoButton"), QRect(64, 8, 25, 25), header);
    panel.flip = new QCheckBox(QStringLiteral("Flip"), parent);
    panel.flip->setObjectName(QStringLiteral("Flipcheck"));
    panel.flip->setGeometry(224, 8, 57, 17);
    // Checked at the start; ApplyPreferences later sets it from the stored value.
    panel.flip->setChecked(true);
    panel.flip->setToolTip(QStringLiteral("Vertikale Spiegelung"));
    MakeLabel(parent, QStringLiteral("Label3"), {368, 8}, QStringLiteral("Kontrasteinstellung"));
    MakeLabel(parent, QStringLiteral("Label2"), {320, 24}, QStringLiteral("Max"));
    // The upper bar starts at 100 and the lower at 0, the ends of the range, matching the texts
    // their level labels start with.
    panel.upper = MakeLevelScrollBar(parent, QStringLiteral("Upperscrollbar"), {352, 24}, 100);
    panel.upperLevel = MakeLabel(parent, QStringLiteral("LblUpper"), {480, 24}, QStringLiteral("100"));
    MakeLabel(parent, QStringLiteral("Label1"), {320, 40}, QStringLiteral("Min"));
    panel.lower = MakeLevelScrollBar(parent, QStringLiteral("LowerScrollBar"), {352, 40}, 0);
    panel.lowerLevel = MakeLabel(parent, QStringLiteral("LblLower"), {483, 40}, QStringLiteral("0"));
    MakeLabel(parent, QStringLiteral("Label5"), {8, 40}, QStringLiteral("Version 1.0"));

    // Tab chain: upper bar, lower bar, then the check box; the picture buttons take no focus and
    // stay out of it.
    QWidget::setTabOrder(panel.upper, panel.lower);
    QWidget::setTabOrder(panel.lower, panel.flip);
    return panel;
}

void ShowLevel(QLabel* label, std::int32_t level)
{
    // Integer levels show as plain decimals, for example 1234; clearing the tool tip drops a held
    // value left by ShowScaledLevel.
    label->setText(QString::number(level));
    label->setToolTip({});
    label->adjustSize();
}

void ShowLevel(QLabel* label, double level)
{
    label->setText(QString::fromStdString(LevelText(level)));
    label->setToolTip({});
    label->adjustSize();
}

void ShowScaledLevel(QLabel* label, double physical, std::int32_t held)
{
    // ShowLevel clears the tool tip, so the held value is set after it; held 512 gives
    // "Gespeicherter Wert: 512".
    ShowLevel(label, physical);
    label->setToolTip(QStringLiteral("Gespeicherter Wert: %1").arg(held));
}
