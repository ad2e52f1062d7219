#pragma once
// The image window: a child window of the main frame that shows the picture of an image
// buffer at the display's zoom (1:1 at the start: unscaled, one image pixel per device
// pixel, at its top-left corner), sized to the zoomed picture but never beyond the frame's
// client area (a larger picture scrolls inside the window, whose caption bar and buttons
// stay in view), and captioned with the file name, the observation time and which image of
// the file it is. Only what the window shows of the picture is rendered.
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "core/imgbuffer.h"
#include "display/colortable.h"
#include "display/imagedocument.h"
#include "display/picturetiles.h"

class PictureScroller;
class QMdiArea;

// A control that leaves its painting, mouse and wheel to its form, told through its
// signals (connected directly: the events are theirs to accept or ignore).
class TPaintBox : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

signals:
    void painting(QPainter& painter, const QRect& area);  // the painter and the area to paint
    void mouseDown(QMouseEvent& event);
    void mouseUp(QMouseEvent& event);
    void mouseMoved(QMouseEvent& event);
    void mouseLeft();
    // Ignored unless a receiver accepts it.
    void wheelTurned(QWheelEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

class Timgform1 : public QMdiSubWindow {
    Q_OBJECT

public:
    // Created visible inside area, where the area puts a new child window; it shows
    // picture, which its owner keeps beyond this window (the zoom outlives every picture).
    Timgform1(QMdiArea* area, PictureTiles& picture);

    // Shows the document's image between the two levels, along stretch in palette's
    // colours, from now on: the part the area shows is rendered and painted before this
    // returns, the client area takes the zoomed picture's size (as far as the area has room)
    // and the caption is set (naming the HDU and plane when there is a choice). A
    // picture that cannot be made is reported with kCreateBitmapErrorMessage. The document
    // must live until the next ShowImage.
    void ShowImage(const ImageDocument& document, double lower, double upper, const Palette& palette,
                   Stretch stretch = Stretch::Linear);
    // The image of the last ShowImage, its pixels of the same generation, between other
    // levels, along another stretch or in another palette: what the area shows is coloured
    // anew from the pixels taken before and painted before this returns.
    void ShowLevels(double lower, double upper, const Palette& palette, Stretch stretch = Stretch::Linear);

    // Shows the picture at zoom, the picture point under anchor (a point of PaintBox1)
    // kept under it as far as the window can be scrolled. A zoom that would make the
    // window larger than a widget can be is refused.
    void ZoomAt(double zoom, QPointF anchor);
    // ZoomAt about the middle of what the area shows of the picture.
    void ZoomAtViewCentre(double zoom);
    // The largest zoom at which the whole window fits the area's client area; the window
    // then sits at the area's top-left.
    void ZoomToFit();

    // The part of the picture the area shows, in picture pixels at 1:1 (columns and buffer
    // rows, from 0); empty when none.
    QRectF VisiblePicturePart() const;
    // Scrolls the area so that the picture point (picture pixels at 1:1) is at the middle of
    // what it shows, as far as the window can be scrolled.
    void CentreOn(QPointF point);

    void PaintBox1Paint(QPainter& canvas, const QRect& area);
    void PaintBox1MouseDown(QMouseEvent& event);
    void PaintBox1MouseUp(QMouseEvent& event);
    void PaintBox1MouseMove(QMouseEvent& event);
    void PaintBox1MouseLeave();
    // Ctrl+wheel zooms in steps of 2 about the pointer; any other wheel goes on to the area.
    void PaintBox1Wheel(QWheelEvent& event);

    TPaintBox* PaintBox1;

signals:
    // The picture pixel under the mouse (column, padding columns included, and buffer row,
    // both from 0), or nothing when the mouse is off the picture: on every move of the
    // mouse, and of the picture under a resting mouse (scrolling, zooming, a new picture).
    void pointerPixelChanged(std::optional<QPoint> pixel);
    // The part of the picture the area shows may have changed: the window scrolled its
    // picture, moved or changed its size, a new zoom or picture.
    void viewChanged();

protected:
    // Closing a child window only minimises it; the main window keeps using it.
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Restored from minimised or maximised, the window takes the size of the picture as
    // it is now zoomed.
    void changeEvent(QEvent* event) override;

private:
    void SetClientSize(int width, int height);
    void SizeToPicture();
    // The part of PaintBox1 the area shows, in PaintBox1's coordinates; empty when none.
    QRect VisibleArea() const;
    QRect DeviceRect(const QRect& area) const;
    double PixelRatio() const;
    bool FitsAWidget(double zoom) const;
    // Scrolls the picture so that its top-left lies at origin of the window's frame, held
    // where no part of the frame is left empty that the picture could fill.
    void ScrollPictureTo(QPointF origin);
    void ReportPointer();
    void ReportView();

    PictureScroller* scroller_;  // the frame inside the window that scrolls PaintBox1
    PictureTiles& picture_;
    std::optional<QPointF> pointer_;  // the mouse in global coordinates, while over PaintBox1
    int wheelAngle_ = 0;              // Ctrl+wheel turning not yet a whole step
};

// The caption of an image window: the file name without its directory, a blank, and
// the observation time text; then, when the file holds more than the one image, "– "
// and place ("m31.fit 2003-10-5 21:7 – Ebene 2/5").
std::string ImageCaption(const Timgbuffer& image, const std::string& place = std::string());
