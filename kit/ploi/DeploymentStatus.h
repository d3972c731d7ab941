#pragma once

#include "kit/ploi/Health.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace vantry {

/// A deployment's state as Ploi reports it; texts outside the known ones are kept as received.
class DeploymentStatus
{
public:
    enum Case { deploying, success, failed, scheduled, cancelled, other };

    DeploymentStatus(Case c = other) : m_case(c) {}
    static DeploymentStatus otherText(const QString &text) { return DeploymentStatus(other, text); }
    static DeploymentStatus parse(const QString &text);

    Case kind() const { return m_case; }
    const QString &text() const { return m_text; }
    QString title() const;
    /// None for cancelled deploys and unknown texts.
    std::optional<Health> health() const;
    /// Only finished deploys have a log worth loading.
    bool isFinished() const { return m_case == success || m_case == failed; }

    bool operator==(const DeploymentStatus &) const = default;

private:
    DeploymentStatus(Case c, const QString &text) : m_case(c), m_text(text) {}
    Case m_case;
    QString m_text;
};

inline size_t qHash(const DeploymentStatus &s, size_t seed = 0)
{
    return qHashMulti(seed, int(s.kind()), s.text());
}

} // namespace vantry
