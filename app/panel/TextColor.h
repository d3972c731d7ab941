#pragma once

#include "platform/PanelColors.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QUrl>
#include <QWidget>

namespace vantry {

/// Draws a label's (or any widget's) text in one colour, keeping the rest of its palette.
inline void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
    // A label inside a button inherits the button's text role and would draw in the button text colour instead.
    widget->setForegroundRole(QPalette::WindowText);
}

/// A link for a rich-text label, in the palette's link colour made to read on its window. Named in the link itself:
/// labels draw links in the application palette's colour whatever their own, and many dark themes' link blue
/// reaches barely 4.5:1.
inline QString readableLink(const QUrl &url, const QString &text, const QPalette &palette)
{
    const QColor color = PanelColors::readable(palette.color(QPalette::Link), palette.color(QPalette::Window));
    return QStringLiteral("<a href=\"%1\" style=\"color: %2\">%3</a>")
        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), color.name(), text.toHtmlEscaped());
}

} // namespace vantry
