/*
 * Parses a site status from Ploi's text through a table pairing each known case with its wire
 * text, title and health; text outside the table is kept for display.
 */
#include "kit/ploi/SiteStatus.h"

#include "kit/ploi/TextRules.h"

#include <array>

namespace vantry {

namespace {

struct Row
{
    SiteStatus::Case kind;
    const char16_t *wire;
    const char16_t *title;
    Health health;
};

constexpr std::array rows{
    Row{SiteStatus::active, u"active", u"Active", Health::healthy},
    Row{SiteStatus::deploying, u"deploying", u"Deploying", Health::busy},
    Row{SiteStatus::deployFailed, u"deploy-failed", u"Deploy failed", Health::failing},
    Row{SiteStatus::suspended, u"suspended", u"Suspended", Health::healthy},
    Row{SiteStatus::created, u"created", u"Created", Health::busy},
    Row{SiteStatus::building, u"building", u"Building", Health::busy},
    Row{SiteStatus::deleting, u"deleting", u"Deleting", Health::busy},
};

const Row *rowOf(SiteStatus::Case c)
{
    for (const Row &row : rows) {
        if (row.kind == c)
            return &row;
    }
    return nullptr;
}

} // namespace

SiteStatus SiteStatus::parse(const QString &text)
{
    // Only case is folded here, with no trimming or space handling; "Deploy-Failed" matches but
    // "deploy failed" does not.
    const QString lower = text.toLower();
    for (const Row &row : rows) {
        if (lower == QStringView(row.wire))
            return SiteStatus(row.kind);
    }
    return otherText(text);
}

QString SiteStatus::title() const
{
    if (const Row *row = rowOf(m_case))
        return QString::fromUtf16(row->title);
    if (m_text.isEmpty())
        return QStringLiteral("Unknown");
    // Unknown text is shown with hyphens turned to spaces, then passed through
    // text::capitalizedWords.
    return text::capitalizedWords(QString(m_text).replace(u'-', u' '));
}

Health SiteStatus::health() const
{
    if (const Row *row = rowOf(m_case))
        return row->health;
    // An unknown status counts as busy, neither healthy nor failing.
    return Health::busy;
}

} // namespace vantry
