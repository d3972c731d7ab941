#pragma once

#include <QUrl>

#include <optional>

namespace vantry {

/// The product website's pages. Only the base's scheme and authority count: every page lies at the host's root.
struct WebsiteLinks
{
    QUrl home;
    QUrl changelog;
    QUrl privacy;
    QUrl terms;
    QUrl imprint;

    /// Falls back to the default website when the base is missing or has no host.
    explicit WebsiteLinks(const std::optional<QUrl> &base = std::nullopt);

    static const QUrl &defaultBase();
    /// The links from the bundle's "VantryWebsiteURL" text (none, a non-address or a host-less address falls back).
    static WebsiteLinks fromBaseText(const std::optional<QString> &text);

    bool operator==(const WebsiteLinks &) const = default;
};

} // namespace vantry
