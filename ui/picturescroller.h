#pragma once
// The scrolling frame inside the image window: it holds the picture's paint box, at least
// as large as the picture and filling the frame (a smaller picture sits at the top-left on
// the background), and scrolls it when the picture is larger than the window may be. The
// wheel scrolls it as it scrolls the client area.
#include <QScrollArea>

class PictureScroller : public QScrollArea {
    Q_OBJECT

public:
    // Holds box from now on (object name PictureScroller).
    PictureScroller(QWidget* box, QWidget* parent = nullptr);

    // The box is made at least picture large, the scroll bars follow before this returns.
    void SetPictureSize(QSize picture);
    // Scrolls so that the box's top-left lies at origin of the viewport, as far as it can.
    void ScrollBoxTo(QPoint origin);

    // No size of its own to ask for: the window is sized to the picture.
    QSize minimumSizeHint() const override { return {0, 0}; }
    QSize sizeHint() const override { return widget()->minimumSize(); }

protected:
    // ScrollWithWheel; Ctrl+wheel belongs to the picture (zoom) and goes on.
    void wheelEvent(QWheelEvent* event) override;
};
