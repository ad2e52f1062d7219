#pragma once
// The main window's client area: the frame that holds the image window. It shows scroll
// bars whenever the window reaches beyond it; the mouse wheel scrolls it vertically,
// Shift+wheel horizontally.
#include <QMdiArea>

class QAbstractScrollArea;
class QWheelEvent;

// One step of the wheel moves a tenth of area's visible extent that way (at least 20
// pixels); a touchpad's pixel distances are taken as they are. A plain wheel scrolls down,
// Shift+wheel (or a wheel turning sideways) across.
void ScrollWithWheel(QAbstractScrollArea& area, QWheelEvent& event);

class TClientArea : public QMdiArea {
    Q_OBJECT

public:
    explicit TClientArea(QWidget* parent);

protected:
    // ScrollWithWheel; Ctrl+wheel belongs to the picture (zoom) and does nothing here.
    void wheelEvent(QWheelEvent* event) override;
};
