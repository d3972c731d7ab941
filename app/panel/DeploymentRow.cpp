/*
 * Builds one list row for a deploy: a status dot held near the top, beside a title line and a
 * detail line that are both elided on the right. The detail line is rebuilt by subtitle against a
 * time that RelativeText supplies, starting from the constructor's now. setSelected chooses both
 * lines' colours and is called once at the end of construction, so a new row is drawn unselected.
 */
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
    // The panel's inset, so the dots keep off the window's edge.
    row->setContentsMargins(12, 3, 12, 3);
    row->setSpacing(8);

    auto *dotColumn = new QVBoxLayout;
    // The 5-point top margin and the stretch below it keep the dot near the top of the row rather
    // than centred over both text lines.
    dotColumn->setContentsMargins(0, 5, 0, 0);
    dotColumn->addWidget(new DeploymentDot(deployment.status, this));
    dotColumn->addStretch();
    row->addLayout(dotColumn);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new ElidedLabel(title(deployment), Qt::ElideRight, this);
    m_title->setObjectName(u"rowTitle"_qs);
    m_title->setFont(MenuFont::small());
    m_subtitle = new ElidedLabel(QString(), Qt::ElideRight, this);
    m_subtitle->setObjectName(u"rowSubtitle"_qs);
    // The lambda captures its own copy of the deploy, so the detail line can be rebuilt with a
    // later time after the constructor's argument is gone.
    RelativeText::attach(m_subtitle, now, [deployment](const QDateTime &at) { return subtitle(deployment, at); });
    m_subtitle->setFont(MenuFont::caption());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    setSelected(false);
}

void DeploymentRow::setSelected(bool selected)
{
    // On the selection the texts take the highlighted-text colour: the secondary shade blends into it. Elsewhere
    // they sit on the list's base, which some themes make lighter than the window in a dark palette.
    const PanelColors colors(palette());
    const QColor highlighted = palette().color(QPalette::HighlightedText);
    const QColor base = palette().color(QPalette::Base);
    // readable picks a shade against the list's base colour, not the window's, because unselected
    // rows are drawn on the base.
    m_title->setColor(selected ? highlighted : PanelColors::readable(colors.primary(), base));
    m_subtitle->setColor(selected ? highlighted : PanelColors::readable(colors.secondary(), base));
}

QString DeploymentRow::title(const Deployment &deployment)
{
    // For a deploy without a subject, the title falls back to its status title.
    return deployment.subject().value_or(deployment.status.title());
}

QString DeploymentRow::subtitle(const Deployment &deployment, const QDateTime &now)
{
    QStringList parts;
    // A successful deploy leaves out its status; any other kind leads with it. A missing hash,
    // source or time is skipped rather than left as an empty part. For example, a successful
    // deploy with all three gives three parts, while any other kind with all three gives four.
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
