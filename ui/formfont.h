#pragma once
// The small dialog font every form of the viewer uses: the system's sans-serif face
// at 8 points, the size the control positions were laid out for.
#include <QWidget>

inline void UseFormFont(QWidget& form)
{
    QFont font = form.font();
    font.setPointSize(8);
    form.setFont(font);
}
