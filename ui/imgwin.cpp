/*
 * Shows a picture in a fixed-border MDI subwindow. A TPaintBox inside a PictureScroller draws
 * through a PictureTiles held by reference. TPaintBox turns its paint, mouse and wheel events into
 * signals handled here, and painting hands PictureTiles the device-pixel area and a wider region
 * of tiles to keep. Ctrl+wheel, ZoomAt and ZoomToFit set the picture's zoom, then resize the
 * window with SizeToPicture, scroll, and report. The window emits pointerPixelChanged with the
 * image pixel under the last mouse position, and viewChanged whenever scrolling, moving, resizing
 * or zooming changes what is visible. Closing only minimises the window.
 */
#include "ui/imgwin.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "display/bitmap256.h"
#include "display/levelmap.h"
#include "display/zoom.h"
#include "platform/messages.h"
#include "support/textutil.h"
#include "ui/formfont.h"
#include "ui/imagemenu.h"
#include "ui/picturescroller.h"

namespace {
// Tiles this far beyond the visible part are kept, so that small scroll steps find the
// picture made.
constexpr int kKeptMargin = PictureTiles::kTileSize;

// Logical length of a picture of device pixels, within what a widget can be.
int LogicalLength(std::int64_t devicePixels, double ratio)
{
    // Rounded up so partial pixels are covered. Example: 1001 device pixels at ratio 2 gives 501.
    const double length = std::ceil(static_cast<double>(devicePixels) / ratio);
    return static_cast<int>(std::min(length, static_cast<double>(QWIDGETSIZE_MAX)));
}
}  // namespace

void TPaintBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    emit painting(painter, event->rect());
}

void TPaintBox::mousePressEvent(QMouseEvent* event) { emit mouseDown(*event); }

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) { emit mouseUp(*event); }

void TPaintBox::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(*event); }

void TPaintBox::leaveEvent(QEvent*) { emit mouseLeft(); }

void TPaintBox::wheelEvent(QWheelEvent* event)
{
    // Ignored before emitting: if no handler accepts it, the event goes on to the scroller, which
    // scrolls. PaintBox1Wheel accepts it only with Ctrl.
    event->ignore();
    emit wheelTurned(*event);
}

Timgform1::Timgform1(QMdiArea* area, PictureTiles& picture)
    : QMdiSubWindow(nullptr,
                    Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                            // a single border the user cannot drag
                            Qt::MSWindowsFixedSizeDialogHint),
      PaintBox1(new TPaintBox), scroller_(new PictureScroller(PaintBox1)), picture_(picture)
{
    UseFormFont(*this);
    setWindowTitle(QStringLiteral("imgform1"));
    PaintBox1->setMouseTracking(true);  // the readout follows the mouse without a button held
    connect(PaintBox1, &TPaintBox::painting, this, &Timgform1::PaintBox1Paint);
    connect(PaintBox1, &TPaintBox::mouseDown, this, &Timgform1::PaintBox1MouseDown);
    connect(PaintBox1, &TPaintBox::mouseUp, this, &Timgform1::PaintBox1MouseUp);
    connect(PaintBox1, &TPaintBox::mouseMoved, this, &Timgform1::PaintBox1MouseMove);
    connect(PaintBox1, &TPaintBox::mouseLeft, this, &Timgform1::PaintBox1MouseLeave);
    connect(PaintBox1, &TPaintBox::wheelTurned, this, &Timgform1::PaintBox1Wheel);
    setWidget(scroller_);
    // Any scroll moves the picture under a still mouse and changes the visible part.
    for (const QScrollBar* bar : {scroller_->horizontalScrollBar(), scroller_->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            ReportPointer();  // scrolling moves the picture under the mouse
            ReportView();
        });
    area->addSubWindow(this);
    show();
    // The initial client area is 452 × 346 logical pixels.
    SetClientSize(452, 346);
}

void Timgform1::ShowImage(const ImageDocument& document, double lower, double upper, const Palette& palette,
                          Stretch stretch)
{
    // The steps run in order: build the picture, size the window to it, set the caption, then
    // repaint at once so that LastPaintComplete refers to this picture.
    picture_.Show(document, BufferRowOrder::FirstFileRowFirst, {lower, upper, stretch, palette});
    SizeToPicture();
    setWindowTitle(QString::fromStdString(ImageCaption(document.Image(), ImagePlaceText(document.Loaded()))));
    PaintBox1->repaint();  // paints through PaintBox1Paint now, not when the system asks
    if (!picture_.LastPaintComplete())
        ShowMessage(kCreateBitmapErrorMessage);
    ReportPointer();
    ReportView();
}

void Timgform1::ShowLevels(double lower, double upper, const Palette& palette, Stretch stretch)
{
    picture_.ShowLevels({lower, upper, stretch, palette});
    PaintBox1->repaint();
    if (!picture_.LastPaintComplete())
        ShowMessage(kCreateBitmapErrorMessage);
}

void Timgform1::ZoomAt(double zoom, QPointF anchor)
{
    PictureTiles& picture = picture_;
    const double before = picture.Zoom();
    // Zooming out is always allowed; zooming in stops before the picture would exceed a widget's
    // size.
    if (zoom == before || (zoom > before && !FitsAWidget(zoom)))
        return;
    QWidget* viewport = scroller_->viewport();
    const double ratio = PixelRatio();
    // The point of the picture (in image pixels) at the middle of the device pixel under
    // the anchor. After the zoom the anchor's pixel is the one holding that point: zoomed
    // to a whole number, the same image pixel as before.
    const auto pixelAfter = [&](double position) {
        // Example: ratio 1, zoom 2 to 4, anchor x 10.3. The middle of device pixel 10 is image
        // point 5.25, which lands in pixel 21 after the zoom, inside image pixel 5's pixels
        // 20..23.
        const double point = (std::floor(position * ratio) + 0.5) / before;
        return std::floor(point * zoom / ratio);
    };
    const QPointF anchorPixel(std::floor(anchor.x()), std::floor(anchor.y()));
    // Taken before SizeToPicture, which can change the layout.
    const QPointF anchorInViewport = PaintBox1->mapTo(viewport, anchorPixel);
    const QPointF offset(pixelAfter(anchor.x()), pixelAfter(anchor.y()));

    picture.SetZoom(zoom);
    SizeToPicture();
    // Moves the picture so that its pixel offset lies under the anchor again.
    ScrollPictureTo(anchorInViewport - offset);
    PaintBox1->update();
    ReportPointer();
    ReportView();
}

void Timgform1::ZoomAtViewCentre(double zoom)
{
    const QRect visible = VisibleArea();
    // With nothing visible, the picture's origin is the anchor.
    ZoomAt(zoom, visible.isEmpty() ? QPointF(0, 0) : QRectF(visible).center());
}

void Timgform1::ZoomToFit()
{
    PictureTiles& picture = picture_;
    const double ratio = PixelRatio();
    // The fit room is the whole area less the frame, in device pixels.
    const QSize available = mdiArea()->maximumViewportSize().shrunkBy(contentsMargins());
    picture.SetZoom(FitZoom(picture.Columns(), picture.Rows(),
                            static_cast<std::int64_t>(available.width() * ratio),
                            static_cast<std::int64_t>(available.height() * ratio)));
    if (!isMinimized() && !isMaximized())
        move(0, 0);
    SizeToPicture();
    ScrollPictureTo(QPointF(0, 0));
    PaintBox1->update();
    ReportPointer();
    ReportView();
}

QRectF Timgform1::VisiblePicturePart() const
{
    const QRect visible = VisibleArea();
    if (visible.isEmpty())
        return {};
    // Converts logical pixels to image pixels. Example: ratio 2, zoom 4 turns 100 logical pixels
    // into 50 image pixels.
    const double scale = PixelRatio() / picture_.Zoom();
    return {visible.x() * scale, visible.y() * scale, visible.width() * scale, visible.height() * scale};
}

void Timgform1::CentreOn(QPointF point)
{
    const QPointF middle = QRectF(scroller_->viewport()->rect()).center();
    // The image point times zoom / ratio is its logical position in the picture; moving the
    // picture's origin there minus that puts the point at the viewport's middle.
    ScrollPictureTo(middle - point * picture_.Zoom() / PixelRatio());
    ReportView();
}

void Timgform1::PaintBox1Paint(QPainter& canvas, const QRect& area)
{
    const QRect visible = DeviceRect(VisibleArea());
    // One tile is kept on each side of the visible part; nothing is kept while the picture is
    // hidden.
    const QRect keep = visible.isEmpty()
            ? QRect()
            : visible.adjusted(-kKeptMargin, -kKeptMargin, kKeptMargin, kKeptMargin);
    picture_.Paint(canvas, DeviceRect(area), keep, PixelRatio());
}

// The picture takes no mouse commands; accepting the event keeps it from the frame.
void Timgform1::PaintBox1MouseDown(QMouseEvent& event) { event.accept(); }
void Timgform1::PaintBox1MouseUp(QMouseEvent& event) { event.accept(); }

void Timgform1::PaintBox1MouseMove(QMouseEvent& event)
{
    pointer_ = event.globalPosition();
    ReportPointer();
}

void Timgform1::PaintBox1MouseLeave()
{
    // Forgetting the position keeps later scrolls from reporting a pixel the mouse has left.
    pointer_.reset();
    emit pointerPixelChanged(std::nullopt);
}

void Timgform1::PaintBox1Wheel(QWheelEvent& event)
{
    if (!(event.modifiers() & Qt::ControlModifier)) {
        event.ignore();
        return;
    }
    event.accept();
    pointer_ = event.globalPosition();
    const QPoint delta = event.angleDelta();
    // Angles add up across events. Example: two events of 60 make one step of 120 and one zoom; a
    // remainder waits for the next event.
    wheelAngle_ += delta.y() != 0 ? delta.y() : delta.x();
    constexpr int step = QWheelEvent::DefaultDeltasPerStep;
    for (; wheelAngle_ >= step; wheelAngle_ -= step)
        ZoomAt(ZoomStepIn(picture_.Zoom()), PaintBox1->mapFromGlobal(event.globalPosition()));
    for (; wheelAngle_ <= -step; wheelAngle_ += step)
        ZoomAt(ZoomStepOut(picture_.Zoom()), PaintBox1->mapFromGlobal(event.globalPosition()));
}

void Timgform1::closeEvent(QCloseEvent* event)
{
    // The window is never closed here, only minimised.
    event->ignore();
    showMinimized();
}

void Timgform1::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    ReportPointer();  // a window dragged moves the picture under the mouse
    ReportView();
}

void Timgform1::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    ReportView();
}

void Timgform1::ReportView() { emit viewChanged(); }

void Timgform1::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || isMinimized() || isMaximized())
        return;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    // SetClientSize does nothing while minimised or maximised, so the size is set again on leaving
    // those states.
    if (before & (Qt::WindowMinimized | Qt::WindowMaximized))
        SizeToPicture();
}

void Timgform1::SetClientSize(int width, int height)
{
    // A minimised or maximised window keeps the size its state gives it.
    if (isMinimized() || isMaximized())
        return;
    const QMargins frame = contentsMargins();
    QSize wanted(width + frame.left() + frame.right(), height + frame.top() + frame.bottom());
    // Never beyond the area from where the window stands, so that its caption bar and
    // buttons stay in view: a larger picture scrolls inside, with room for its scroll bars.
    if (const QMdiArea* area = mdiArea()) {
        const QSize room = area->maximumViewportSize() - QSize(std::max(x(), 0), std::max(y(), 0));
        const int barWidth = scroller_->verticalScrollBar()->sizeHint().width();
        const int barHeight = scroller_->horizontalScrollBar()->sizeHint().height();
        // Example: room 800 × 600, wanted 700 × 650, a bar 17 wide. The height overflows, 717
        // still fits across, so the result is 717 × 600 with only a vertical bar.
        const bool tall = wanted.height() > room.height();
        const bool across
                = wanted.width() > room.width() || (tall && wanted.width() + barWidth > room.width());
        const bool down = tall || (across && wanted.height() + barHeight > room.height());
        wanted = (wanted + QSize(down ? barWidth : 0, across ? barHeight : 0)).boundedTo(room);
    }
    // No narrower than the caption bar allows; a narrow picture then sits at the left.
    resize(wanted.expandedTo(minimumSizeHint()));
}

void Timgform1::SizeToPicture()
{
    const double ratio = PixelRatio();
    const QSize picture(LogicalLength(picture_.PictureWidth(), ratio),
                        LogicalLength(picture_.PictureHeight(), ratio));
    SetClientSize(picture.width(), picture.height());
    scroller_->SetPictureSize(picture);
}

QRect Timgform1::VisibleArea() const
{
    const QMdiArea* area = mdiArea();
    if (area == nullptr || !PaintBox1->isVisible())
        return {};
    // What the window's frame shows of the picture, where the window lies in the area.
    const QWidget* frame = scroller_->viewport();
    const QWidget* viewport = area->viewport();
    // What is visible is the part of the picture inside both the window's viewport and the area's
    // viewport, in the paint box's coordinates.
    return QRect(PaintBox1->mapFrom(frame, QPoint(0, 0)), frame->size())
            & QRect(PaintBox1->mapFrom(viewport, QPoint(0, 0)), viewport->size()) & PaintBox1->rect();
}

QRect Timgform1::DeviceRect(const QRect& area) const
{
    if (area.isEmpty())
        return {};
    const double ratio = PixelRatio();
    // The aligned rectangle widens to whole device pixels, so partly covered pixels are painted
    // too.
    return QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio)
            .toAlignedRect();
}

double Timgform1::PixelRatio() const { return PaintBox1->devicePixelRatio(); }

bool Timgform1::FitsAWidget(double zoom) const
{
    // The frame needs room beside the picture.
    constexpr double kLongest = QWIDGETSIZE_MAX / 2;
    const double ratio = PixelRatio();
    const PictureTiles& picture = picture_;
    // The current device size divided by the current zoom, times the new zoom, then divided by the
    // ratio, is the logical size after the zoom.
    const double scale = zoom / picture.Zoom() / ratio;
    return picture.PictureWidth() * scale <= kLongest && picture.PictureHeight() * scale <= kLongest;
}

void Timgform1::ScrollPictureTo(QPointF origin)
{
    scroller_->ScrollBoxTo(
            QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y()))));
}

void Timgform1::ReportPointer()
{
    if (!pointer_)
        return;
    const QPointF local = PaintBox1->mapFromGlobal(*pointer_);
    std::optional<QPoint> pixel;
    // Outside the visible part the pixel stays empty, so receivers are told the pointer is off the
    // picture.
    if (VisibleArea().contains(local.toPoint())) {
        const double ratio = PixelRatio();
        pixel = picture_.PixelAt(QPoint(static_cast<int>(std::floor(local.x() * ratio)),
                                        static_cast<int>(std::floor(local.y() * ratio))));
    }
    emit pointerPixelChanged(pixel);
}

std::string ImageCaption(const Timgbuffer& image, const std::string& place)
{
    std::string caption = std::string(FileNameOf(image.FileName)) + " " + image.ObsText;
    // The file name's own space already separates the place when ObsText is empty. Example:
    // "a.fits – Ebene 1/3" or "a.fits obs – Ebene 1/3".
    if (!place.empty())
        caption += (image.ObsText.empty() ? "– " : " – ") + place;
    return caption;
}
