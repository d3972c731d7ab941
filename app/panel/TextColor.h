#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace vantry {

/// Draws a label's (or any widget's) text in one colour, keeping the rest of its palette.
inline void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace vantry
