#include "ui/picturescroller.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/clientarea.h"

PictureScroller::PictureScroller(QWidget* box, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("PictureScroller"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The box fills the viewport and is never smaller than its minimum size, the picture.
    setWidgetResizable(true);
    setWidget(box);
}

void PictureScroller::SetPictureSize(QSize picture)
{
    widget()->setMinimumSize(picture);
    // The area would lay the box out when the posted request arrives; the callers need
    // the box and the scroll ranges now.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

void PictureScroller::ScrollBoxTo(QPoint origin)
{
    horizontalScrollBar()->setValue(-origin.x());
    verticalScrollBar()->setValue(-origin.y());
}

void PictureScroller::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        event->ignore();
        return;
    }
    ScrollWithWheel(*this, *event);
}
