#pragma once

#include <QString>

namespace vantry {

/// Removes every control sequence ESC '[' [0-9;?]* [ -/]* [@-~] (colours, cursor moves), left to right.
/// Other escapes, lone ESC characters and all other control characters stay.
QString removeTerminalEscapes(const QString &log);

} // namespace vantry
