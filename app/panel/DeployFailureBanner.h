#pragma once

#include "kit/ploi/DeployOutcome.h"

#include "app/panel/HoverTracking.h"

#include <QAbstractButton>

namespace vantry {

class ServerStore;

// The red banner of a failed deploy: the site, the log lines where it broke and a detail line. A click opens the
// site's deploys window on the failed deployment.
class DeployFailureBanner : public HoverTracking<QAbstractButton>
{
    Q_OBJECT

public:
    DeployFailureBanner(ServerStore &store, const DeployFailure &failure, QWidget *parent = nullptr);

    const DeployFailure &failure() const { return m_failure; }
    qreal backgroundOpacity() const { return isHovered() ? hoveredOpacity : 0.12; }

    // Server name, deploy time, "via <source>", then "Show full log" or "Show log", joined by " · ".
    QString detailLine(const QDateTime &now) const;
    void openDeployLog();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr qreal hoveredOpacity = 0.2;

    std::optional<QString> serverName() const;

    ServerStore &m_store;
    DeployFailure m_failure;
};

} // namespace vantry
