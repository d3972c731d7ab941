#include "app/panel/DeploymentRow.h"

#include "app/panel/DeploymentDot.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/MenuFont.h"
#include "app/panel/RelativeText.h"
#include "platform/PanelColors.h"
#include "platform/RelativeDate.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantry {

DeploymentRow::DeploymentRow(const Deployment &deployment, const QDateTime &now, QWidget *parent)
    : QWidget(parent), m_deployment(deployment)
{
    setObjectName(u"deploymentRow"_qs);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(8);

    auto *dotColumn = new QVBoxLayout;
    dotColumn->setContentsMargins(0, 5, 0, 0);
    dotColumn->addWidget(new DeploymentDot(deployment.status, this));
    dotColumn->addStretch();
    row->addLayout(dotColumn);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new ElidedLabel(title(deployment), Qt::ElideRight, this);
    titleLabel->setObjectName(u"rowTitle"_qs);
    titleLabel->setFont(MenuFont::small());
    auto *subtitleLabel = new ElidedLabel(QString(), Qt::ElideRight, this);
    subtitleLabel->setObjectName(u"rowSubtitle"_qs);
    RelativeText::attach(subtitleLabel, now, [deployment](const QDateTime &at) { return subtitle(deployment, at); });
    subtitleLabel->setFont(MenuFont::caption());
    subtitleLabel->setColor(PanelColors(palette()).secondary());
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
}

QString DeploymentRow::title(const Deployment &deployment)
{
    return deployment.subject().value_or(deployment.status.title());
}

QString DeploymentRow::subtitle(const Deployment &deployment, const QDateTime &now)
{
    QStringList parts;
    if (deployment.status.kind() != DeploymentStatus::success)
        parts << deployment.status.title();
    if (const auto hash = deployment.shortHash())
        parts << *hash;
    if (deployment.source)
        parts << *deployment.source;
    if (deployment.createdAt)
        parts << RelativeDate::format(*deployment.createdAt, now);
    return parts.join(u" · "_qs);
}

} // namespace vantry
