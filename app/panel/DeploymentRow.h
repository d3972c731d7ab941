#pragma once

#include "kit/ploi/Deployment.h"

#include <QDateTime>
#include <QWidget>

namespace vantry {

class DeploymentDot;
class ElidedLabel;

// One deploy in the deploys window's list: its dot, its commit subject (or status) and a detail line.
class DeploymentRow : public QWidget
{
    Q_OBJECT

public:
    // `now` dates the relative time until the window's RelativeTimes updates it.
    DeploymentRow(const Deployment &deployment, const QDateTime &now, QWidget *parent = nullptr);

    const Deployment &deployment() const { return m_deployment; }
    // Drawn on the list's selection or not.
    void setSelected(bool selected);

    // The commit subject, else the status title.
    static QString title(const Deployment &deployment);
    // Status (unless deployed), short hash, source and relative time, joined by " · ".
    static QString subtitle(const Deployment &deployment, const QDateTime &now);

private:
    Deployment m_deployment;
    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_subtitle = nullptr;
};

} // namespace vantry
