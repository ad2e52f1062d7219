#pragma once
// A horizontal contrast scroll bar that behaves like the scroll bars the viewer was
// designed with: the arrow keys move the thumb the way they point, and the bar shows
// when it has the keyboard focus.
#include <QScrollBar>

class LevelScrollBar : public QScrollBar {
public:
    explicit LevelScrollBar(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
