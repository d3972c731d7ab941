/*
 * Thin static wrappers over the application's clipboard; a QGuiApplication must exist.
 */
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vantry {

void Pasteboard::setString(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Clearing first drops any other formats the clipboard held.
    clipboard->clear();
    clipboard->setText(text);
}

QString Pasteboard::string()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace vantry
