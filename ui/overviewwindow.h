#pragma once
// The overview window "Übersicht": a small tool window beside the main window with the
// whole picture, made by the same tiles as the image window at a zoom that fits it, and a
// frame around the part the image window shows. Pressing or dragging the mouse in it puts
// the middle of the image window's view at the point under the mouse.
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <cstdint>

#include "display/picturetiles.h"

class THistogramWindow;

class TOverviewWindow : public QWidget {
    Q_OBJECT

public:
    // The picture's room in the window, in pixels.
    static constexpr int kSide = 200;

    // A tool window of owner, hidden until shown; captioned "Übersicht".
    explicit TOverviewWindow(QWidget* owner);

    // Shows the document's image between the levels along stretch in palette's colours (as
    // PictureTiles::Show).
    void ShowImage(const ImageDocument& document, double lower, double upper, const Palette& palette,
                   Stretch stretch);
    // The picture of the last ShowImage in other levels, stretch or palette.
    void ShowLevels(double lower, double upper, const Palette& palette, Stretch stretch);
    // Shows nothing.
    void Clear();
    // The part of the picture the image window shows, in picture pixels at 1:1.
    void ShowVisiblePart(const QRectF& part);

    // The frame around the visible part, in this window's coordinates.
    QRectF VisibleFrame() const;
    const PictureTiles& Picture() const { return picture_; }

signals:
    // The picture point (picture pixels at 1:1) the user pressed or dragged to.
    void centreOnRequested(QPointF point);
    // The user closed the window.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FitPicture();
    void CentreOn(QPointF position);

    PictureTiles picture_;
    QRectF visiblePart_;
};
