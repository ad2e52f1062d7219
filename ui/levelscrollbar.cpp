#include "ui/levelscrollbar.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

LevelScrollBar::LevelScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    // Qt inverts a scroll bar's keys so that Up moves a vertical one towards its start;
    // on a horizontal bar that makes Right move the thumb left.
    setInvertedControls(false);
}

void LevelScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    // Most styles draw no focus on a scroll bar; a dotted frame inside the edge shows it.
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}
