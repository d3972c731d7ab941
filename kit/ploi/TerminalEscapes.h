#pragma once

#include <QString>

namespace vantry {

/// Removes every complete ECMA-48 control sequence, left to right: control sequences (ESC '[' or the one-character
/// CSI U+009B, parameter bytes 0x30–0x3F, intermediate bytes 0x20–0x2F, a final byte 0x40–0x7E); control strings
/// (OSC, DCS, SOS, PM, APC, introduced by ESC or by their C1 character) of printable text, up to and including
/// their terminator (BEL, ESC '\' or ST U+009C); and escape sequences (ESC, intermediate bytes 0x20–0x2F, a final
/// byte 0x30–0x7E, as in "ESC(B" or "ESC7"). An incomplete sequence stays as text, and so do lone escapes and other
/// control characters: what cannot be told from text is kept.
QString removeTerminalEscapes(const QString &log);

} // namespace vantry
