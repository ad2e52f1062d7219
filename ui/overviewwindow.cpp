/*
 * Shows the whole picture in a fixed square and turns mouse presses into centring requests.
 * ShowImage builds the tiles and fits their zoom to the square in device pixels, and ShowLevels
 * only recolours them. ShowVisiblePart stores the main view's rectangle, which paintEvent scales
 * by zoom over device ratio into a frame. Mouse positions take the opposite way, times the ratio
 * and divided by the zoom, back to picture pixels at 1:1.
 */
#include "ui/overviewwindow.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

#include "ui/formfont.h"

namespace {
constexpr QRgb kFrameColour = 0xFF00D000;
}

TOverviewWindow::TOverviewWindow(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    UseFormFont(*this);
    setWindowTitle(QStringLiteral("Übersicht"));
    setObjectName(QStringLiteral("Uebersicht"));
    setFixedSize(kSide, kSide);
}

void TOverviewWindow::ShowImage(const ImageDocument& document, double lower, double upper,
                                const Palette& palette, Stretch stretch)
{
    picture_.Show(document, BufferRowOrder::FirstFileRowFirst, {lower, upper, stretch, palette});
    FitPicture();
    update();
}

void TOverviewWindow::ShowLevels(double lower, double upper, const Palette& palette, Stretch stretch)
{
    picture_.ShowLevels({lower, upper, stretch, palette});
    update();
}

void TOverviewWindow::Clear()
{
    picture_.Clear();
    visiblePart_ = {};
    update();
}

void TOverviewWindow::ShowVisiblePart(const QRectF& part)
{
    visiblePart_ = part;
    update();
}

void TOverviewWindow::FitPicture()
{
    const double ratio = devicePixelRatioF();
    // The fit is done in device pixels: at ratio 2 the 200-pixel side becomes 400, so the tiles
    // are made at the screen's resolution.
    const auto side = static_cast<std::int64_t>(kSide * ratio);
    picture_.SetZoom(FitZoom(picture_.Columns(), picture_.Rows(), side, side));
}

QRectF TOverviewWindow::VisibleFrame() const
{
    // The zoom maps picture pixels to device pixels, and dividing by the ratio gives window
    // coordinates: at zoom 0.5 and ratio 2, a part 400 wide becomes 100.
    const double scale = picture_.Zoom() / devicePixelRatioF();
    return {visiblePart_.x() * scale, visiblePart_.y() * scale, visiblePart_.width() * scale,
            visiblePart_.height() * scale};
}

void TOverviewWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const double ratio = devicePixelRatioF();
    // The area to repaint, turned into device pixels and rounded outward to whole pixels.
    const QRect device
            = QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio)
                      .toAlignedRect();
    // The whole picture is small: every tile is kept.
    const int side = static_cast<int>(std::ceil(kSide * ratio));
    picture_.Paint(painter, device, QRect(0, 0, side, side), ratio);
    if (visiblePart_.isEmpty())
        return;
    painter.setPen(QColor::fromRgb(kFrameColour));
    // Shrunk by one so that the outline drawn with the pen covers exactly the part's rectangle.
    painter.drawRect(VisibleFrame().adjusted(0, 0, -1, -1));
}

void TOverviewWindow::CentreOn(QPointF position)
{
    // Without a picture there is no zoom to divide by, so nothing is emitted.
    if (picture_.Columns() == 0)
        return;
    emit centreOnRequested(position * devicePixelRatioF() / picture_.Zoom());
}

void TOverviewWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        CentreOn(event->position());
}

void TOverviewWindow::mouseMoveEvent(QMouseEvent* event)
{
    // While the left button is held, dragging keeps centring, so the view follows the mouse.
    if (event->buttons() & Qt::LeftButton)
        CentreOn(event->position());
}

void TOverviewWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Emitted after the base handling has run.
    emit closed();
}
