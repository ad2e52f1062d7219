#include "ui/levelscrollbar.h"

#include <QPainter>
#include <QPen>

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
    // Styles draw no focus on a scroll bar (or only after a keyboard focus change): a
    // dotted frame in the highlight colour along the edge shows it.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
