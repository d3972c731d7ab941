/*
 * Turns Ploi's status text into a DeploymentStatus and maps each case to a display title and an
 * optional Health level. parse matches the five known texts regardless of case. Any other text
 * becomes the other case through otherText, which keeps the text as received.
 */
#include "kit/ploi/DeploymentStatus.h"

#include "kit/ploi/TextRules.h"

namespace vantry {

DeploymentStatus DeploymentStatus::parse(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == u"deploying")
        return deploying;
    if (lower == u"success")
        return success;
    if (lower == u"failed")
        return failed;
    if (lower == u"scheduled")
        return scheduled;
    if (lower == u"cancelled" || lower == u"canceled")
        return cancelled;
    // The original text is stored, not the lowered copy, so an unknown status keeps its casing.
    return otherText(text);
}

QString DeploymentStatus::title() const
{
    switch (m_case) {
    case deploying: return QStringLiteral("Deploying");
    case success: return QStringLiteral("Deployed");
    case failed: return QStringLiteral("Failed");
    case scheduled: return QStringLiteral("Scheduled");
    case cancelled: return QStringLiteral("Cancelled");
    case other: break;
    }
    // Only the other case gets here. An empty text, as the default constructor leaves it, shows as
    // Unknown.
    return m_text.isEmpty() ? QStringLiteral("Unknown") : text::capitalizedWords(m_text);
}

std::optional<Health> DeploymentStatus::health() const
{
    switch (m_case) {
    case deploying:
    case scheduled: return Health::busy;
    case success: return Health::healthy;
    case failed: return Health::failing;
    case cancelled:
    case other: break;
    }
    return std::nullopt;
}

} // namespace vantry
