#pragma once

#include "kit/ploi/Health.h"

#include <QHashFunctions>
#include <QString>

namespace vantry {

/// A site's state as Ploi reports it; texts outside the known ones are kept as received.
class SiteStatus
{
public:
    enum Case { active, deploying, deployFailed, suspended, created, building, deleting, other };

    SiteStatus(Case c = other) : m_case(c) {}
    static SiteStatus otherText(const QString &text) { return SiteStatus(other, text); }
    static SiteStatus parse(const QString &text);

    Case kind() const { return m_case; }
    const QString &text() const { return m_text; }
    QString title() const;
    Health health() const;

    bool operator==(const SiteStatus &) const = default;

private:
    SiteStatus(Case c, const QString &text) : m_case(c), m_text(text) {}
    Case m_case;
    QString m_text;
};

inline size_t qHash(const SiteStatus &s, size_t seed = 0)
{
    return qHashMulti(seed, int(s.kind()), s.text());
}

} // namespace vantry
