/*
 * Parses a server status from Ploi's text through one table that pairs each known case with its
 * wire text, title and health, so parsing, titles and health stay in step. Unmatched text is kept
 * as the unknown case.
 */
#include "kit/ploi/ServerStatus.h"

#include "kit/ploi/TextRules.h"

#include <array>
#include <utility>

namespace vantry {

namespace {

struct Row
{
    ServerStatus::Case kind;
    const char16_t *wire;
    const char16_t *title;
    Health health;
};

// Each known case appears once and unknown never does, so rowOf returns null for unknown and sends
// title and health to their fallbacks.
constexpr std::array rows{
    Row{ServerStatus::created, u"created", u"Created", Health::busy},
    Row{ServerStatus::creatingFailed, u"creating-failed", u"Creation failed", Health::failing},
    Row{ServerStatus::building, u"building", u"Building", Health::busy},
    Row{ServerStatus::buildingFailed, u"building-failed", u"Build failed", Health::failing},
    Row{ServerStatus::active, u"active", u"Active", Health::healthy},
    Row{ServerStatus::unreachable, u"unreachable", u"Unreachable", Health::failing},
    Row{ServerStatus::destroying, u"destroying", u"Destroying", Health::busy},
    Row{ServerStatus::refreshing, u"refreshing", u"Refreshing", Health::busy},
    Row{ServerStatus::rebooting, u"rebooting", u"Rebooting", Health::busy},
};

const Row *rowOf(ServerStatus::Case c)
{
    for (const Row &row : rows) {
        if (row.kind == c)
            return &row;
    }
    return nullptr;
}

} // namespace

ServerStatus ServerStatus::parse(const QString &text)
{
    // Made comparable after text::trimmedBlanks: lowercased, a leading "server " dropped and
    // spaces made hyphens; e.g. "Server Creating Failed" becomes "creating-failed".
    QString normal = text::trimmedBlanks(text).toLower();
    if (normal.startsWith(u"server "))
        normal.remove(0, 7);
    normal.replace(u' ', u'-');
    for (const Row &row : rows) {
        if (normal == QStringView(row.wire))
            return ServerStatus(row.kind);
    }
    // The received text, not the normalized one, is kept for display.
    return unknownText(text);
}

QString ServerStatus::title() const
{
    if (const Row *row = rowOf(m_case))
        return QString::fromUtf16(row->title);
    return m_text.isEmpty() ? QStringLiteral("Unknown") : m_text;
}

Health ServerStatus::health() const
{
    if (const Row *row = rowOf(m_case))
        return row->health;
    return Health::busy;
}

} // namespace vantry
