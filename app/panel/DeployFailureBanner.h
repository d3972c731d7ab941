#pragma once

#include "kit/ploi/DeployOutcome.h"

#include <QAbstractButton>

namespace vantry {

class ServerStore;

// The red banner of a failed deploy: the site, the log lines where it broke and a detail line. A click opens the
// site's deploys window on the failed deployment.
class DeployFailureBanner : public QAbstractButton
{
    Q_OBJECT

public:
    DeployFailureBanner(ServerStore &store, const DeployFailure &failure, QWidget *parent = nullptr);

    const DeployFailure &failure() const { return m_failure; }
    bool isHovered() const { return m_hovered; }
    qreal backgroundOpacity() const { return m_hovered ? 0.2 : 0.12; }

    // Server name, deploy time, "via <source>", then "Show full log" or "Show log", joined by " · ".
    QString detailLine(const QDateTime &now) const;
    void openDeployLog();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<QString> serverName() const;

    ServerStore &m_store;
    DeployFailure m_failure;
    bool m_hovered = false;
};

} // namespace vantry
