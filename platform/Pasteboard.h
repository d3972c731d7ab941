#pragma once

#include <QString>

namespace vantry {

/// The desktop's clipboard, plain text only.
class Pasteboard
{
public:
    /// Clears the clipboard, then puts the text on it.
    static void setString(const QString &text);
    static QString string();
};

} // namespace vantry
