#pragma once

#include "kit/ploi/DeploymentStatus.h"

#include <QWidget>

namespace vantry {

// The 8-point mark of a deploy's status: a health dot, or a hollow circle for cancelled and unknown statuses.
class DeploymentDot : public QWidget
{
    Q_OBJECT

public:
    explicit DeploymentDot(const DeploymentStatus &status, QWidget *parent = nullptr);

    const DeploymentStatus &status() const { return m_status; }
    void setStatus(const DeploymentStatus &status);
    bool isHollow() const { return !m_status.health().has_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAccessibleName();

    DeploymentStatus m_status;
};

} // namespace vantry
