#pragma once

#include <QString>

namespace vantry::text {

/// Unicode white space other than line breaks: the space separators (Zs) and the tab.
bool isBlank(char32_t c);

/// Removes blanks (see isBlank) at both ends; line breaks stay.
QString trimmedBlanks(const QString &s);

/// First letter of every word upper-cased, the others lower-cased; words are delimited by white space.
QString capitalizedWords(const QString &s);

} // namespace vantry::text
