/*
 * Builds the clickable red banner for one failed deploy; a click opens that site's deploys window.
 * The constructor lays out an octagon symbol, a wrapping title with the domain, one two-line
 * monospaced row per excerpt line, and a detail line that RelativeText fills from the store's
 * clock. Every text colour is picked against the deeper fill shown on hover, and paintEvent
 * switches the fill from 0.12 to 0.2 opacity while the pointer is over the banner. The server's
 * name is looked up in the store each time it is needed rather than kept.
 */
#include "app/panel/DeployFailureBanner.h"

#include "app/panel/ClampedText.h"
#include "app/panel/DeploysWindow.h"
#include "app/panel/MenuFont.h"
#include "app/panel/RelativeText.h"
#include "app/panel/SymbolLabel.h"
#include "app/panel/TextColor.h"
#include "kit/ploi/LogExcerpt.h"
#include "kit/store/ServerStore.h"
#include "platform/PanelColors.h"
#include "platform/RelativeDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantry {

namespace {

// Plain text, so a message or name containing markup is shown as typed.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

} // namespace

DeployFailureBanner::DeployFailureBanner(ServerStore &store, const DeployFailure &failure, QWidget *parent)
    : HoverTracking(parent)
    , m_store(store)
    , m_failure(failure)
{
    setObjectName(u"deployFailureBanner"_qs);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(u"Show the deploy log"_qs);
    // As tall as its texts wrap at the width it gets: a button's usual fixed height is that of unwrapped text.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const PanelColors colors(palette());
    // Coloured for the deeper fill under the pointer, so they read on both.
    const QColor background = colors.groundUnder(PanelColors::withOpacity(colors.red(), hoveredOpacity));
    const QColor primary = PanelColors::readable(colors.primary(), background);
    const QColor secondary = PanelColors::readable(colors.secondary(), background);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    // The symbol stays at the top while the texts beside it wrap to several lines.
    row->addWidget(new SymbolLabel(u"exclamationmark.octagon.fill"_qs, 16,
                       PanelColors::readable(colors.red(), background, PanelColors::graphicContrast), this),
        0, Qt::AlignTop);

    auto *stack = new QVBoxLayout;
    stack->setSpacing(3);
    // A long domain breaks where the line ends rather than run past the banner.
    const QString heading = u"Deploy failed: "_qs + failure.site.domain;
    auto *title = new ClampedText(heading, ClampedText::unlimited, this);
    title->setObjectName(u"deployFailureTitle"_qs);
    title->setFont(MenuFont::system(13, QFont::DemiBold));
    title->setAccessibleName(heading);
    setTextColor(title, primary);
    stack->addWidget(title);
    if (failure.excerpt) {
        const QFont mono = MenuFont::monospaced(11);
        for (const QString &line : failure.excerpt->lines) {
            // Each excerpt line is shown through LogExcerpt::printable and capped at two lines, so
            // a single long log line cannot stretch the banner without limit.
            const QString shown = LogExcerpt::printable(line);
            auto *excerpt = new ClampedText(shown, 2, this);
            excerpt->setObjectName(u"excerptLine"_qs);
            excerpt->setFont(mono);
            setTextColor(excerpt, primary);
            // The tooltip carries the whole line, since the row may end it in an ellipsis.
            excerpt->setToolTip(shown);
            stack->addWidget(excerpt);
        }
    }
    // Created empty; its text comes from detailLine through RelativeText.
    auto *detail = textLabel(QString(), MenuFont::caption(), secondary, this);
    detail->setObjectName(u"deployFailureDetail"_qs);
    detail->setWordWrap(true);
    // A wrapped label's policy keeps its height-for-width: without it the label stands as tall as its text wrapped at
    // a guessed width, until its next new text puts the flag back and the banner shrinks under the pointer.
    QSizePolicy detailPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    detailPolicy.setHeightForWidth(true);
    detail->setSizePolicy(detailPolicy);
    // RelativeText gets the store clock's current time and a callback that builds the line for any
    // given moment from detailLine.
    RelativeText::attach(detail, store.clock()->now(), [this](const QDateTime &now) { return detailLine(now); });
    stack->addWidget(detail);
    row->addLayout(stack, 1);

    // A trailing chevron points at what a click opens.
    row->addWidget(new SymbolLabel(u"chevron.right"_qs, 11, secondary, this), 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this, &DeployFailureBanner::openDeployLog);
}

// A linear search of the store's servers by the site's server id. It gives nullopt when that
// server is no longer listed, which drops the name from the detail line and passes no name to the
// deploys window.
std::optional<QString> DeployFailureBanner::serverName() const
{
    for (const Server &server : m_store.servers())
        if (server.id == m_failure.site.serverID)
            return server.name;
    return std::nullopt;
}

QString DeployFailureBanner::detailLine(const QDateTime &now) const
{
    QStringList parts;
    if (const std::optional<QString> name = serverName())
        parts << *name;
    // The deployment's own creation time takes precedence over the site's last deploy time when
    // both are known.
    std::optional<QDateTime> when = m_failure.site.lastDeployAt;
    if (m_failure.deployment && m_failure.deployment->createdAt)
        when = m_failure.deployment->createdAt;
    if (when)
        parts << RelativeDate::format(*when, now);
    if (m_failure.deployment && m_failure.deployment->source)
        parts << u"via "_qs + *m_failure.deployment->source;
    // With a name, a time, a source and an excerpt, this gives four parts joined by spaced middle
    // dots; when the first three are all missing, only "Show log" is left.
    parts << (m_failure.excerpt ? u"Show full log"_qs : u"Show log"_qs);
    return parts.join(u" \u00B7 "_qs);
}

void DeployFailureBanner::openDeployLog()
{
    // Selects the failed deployment when its record is known; otherwise the window opens with
    // nothing selected.
    const std::optional<QString> selection
        = m_failure.deployment ? std::optional<QString>(m_failure.deployment->id) : std::nullopt;
    DeploysWindow::open(m_failure.site, serverName(), selection, m_store);
}

// Both hints come from the layout, so the banner's size follows its wrapped texts rather than a
// button's defaults.
QSize DeployFailureBanner::sizeHint() const
{
    return layout()->sizeHint();
}

QSize DeployFailureBanner::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void DeployFailureBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The opacity is read from the hover state at each paint.
    painter.fillRect(rect(), PanelColors::withOpacity(PanelColors(palette()).red(), backgroundOpacity()));
}

} // namespace vantry
