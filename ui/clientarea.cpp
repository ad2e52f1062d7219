/*
 * Gives the MDI client area as-needed scroll bars and a wheel handler. wheelEvent leaves
 * Ctrl+wheel unhandled and hands every other turn to ScrollWithWheel, which moves one scroll bar.
 */
#include "ui/clientarea.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kStepsPerView = 10;
constexpr int kSmallestStep = 20;
}  // namespace

TClientArea::TClientArea(QWidget* parent) : QMdiArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TClientArea::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        event->ignore();
        return;
    }
    ScrollWithWheel(*this, *event);
}

void ScrollWithWheel(QAbstractScrollArea& area, QWheelEvent& event)
{
    // A plain wheel turns about the y axis; with Shift held, or on a wheel that turns
    // sideways, it scrolls across.
    const QPoint pixels = event.pixelDelta();
    const QPoint angle = event.angleDelta();
    const bool across = (event.modifiers() & Qt::ShiftModifier) || (angle.y() == 0 && angle.x() != 0);
    const int pixelDistance = pixels.y() != 0 ? pixels.y() : pixels.x();
    const int angleDistance = angle.y() != 0 ? angle.y() : angle.x();
    QScrollBar* bar = across ? area.horizontalScrollBar() : area.verticalScrollBar();
    const int extent = across ? area.viewport()->width() : area.viewport()->height();
    const int step = std::max(extent / kStepsPerView, kSmallestStep);
    // A touchpad's pixel delta is used as is. Otherwise a 600-pixel viewport gives step 60, and
    // one notch (120) moves 60 pixels; a 150-pixel viewport uses the 20-pixel floor.
    const int distance
            = pixelDistance != 0 ? pixelDistance : angleDistance * step / QWheelEvent::DefaultDeltasPerStep;
    // A positive delta moves toward the start; QScrollBar::setValue clamps to the bar's range.
    bar->setValue(bar->value() - distance);
    event.accept();
}
