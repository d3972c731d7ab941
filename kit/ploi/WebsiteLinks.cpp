/*
 * Derives the website's page addresses from a base, falling back to the built-in base when the
 * text is missing or unparsable, or names no host.
 */
#include "kit/ploi/WebsiteLinks.h"

namespace vantry {

const QUrl &WebsiteLinks::defaultBase()
{
    static const QUrl base(QStringLiteral("https://vantry.app/"));
    return base;
}

WebsiteLinks::WebsiteLinks(const std::optional<QUrl> &base)
{
    const QUrl &inUse = base && base->isValid() && !base->host().isEmpty() ? *base : defaultBase();
    // The paths are absolute, so resolving drops any path on the base: a base ending in "/docs/"
    // still puts "/privacy" at the host's root.
    const auto page = [&inUse](const QString &path) { return inUse.resolved(QUrl(path)); };
    home = page(QStringLiteral("/"));
    changelog = page(QStringLiteral("/changelog"));
    privacy = page(QStringLiteral("/privacy"));
    terms = page(QStringLiteral("/terms"));
    imprint = page(QStringLiteral("/imprint"));
}

WebsiteLinks WebsiteLinks::fromBaseText(const std::optional<QString> &text)
{
    if (!text)
        return WebsiteLinks();
    const QUrl url(*text, QUrl::StrictMode);
    return WebsiteLinks(url.isValid() ? std::optional(url) : std::nullopt);
}

} // namespace vantry
