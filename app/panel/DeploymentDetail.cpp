/*
 * Shows one deployment of a site. At the top is a header with a status dot, a status title, the
 * commit subject and a meta line. Below a divider is an area that holds the log, an error, a
 * spinner or a note that no log exists. The log is fetched only for a finished deployment, only
 * once the pane has been shown, and only once: m_loading, m_log and m_error together block repeat
 * fetches. The fetch runs as a detached coroutine that holds guarded pointers to the pane and the
 * store, so if either is destroyed while it waits, its result is dropped. setDeployment refreshes
 * the header and the area whenever a different value arrives.
 */
#include "app/panel/DeploymentDetail.h"

#include "app/panel/ClampedText.h"
#include "app/panel/DeploymentDot.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/LogView.h"
#include "app/panel/MenuFont.h"
#include "app/panel/Spinner.h"
#include "app/panel/TextButton.h"
#include "app/panel/TextColor.h"
#include "kit/Error.h"
#include "kit/ploi/PloiDashboard.h"
#include "kit/store/ServerStore.h"
#include "platform/ClockTime.h"
#include "platform/PanelColors.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantry {

DeploymentDetail::DeploymentDetail(ServerStore *store, const Site &site, const Deployment &deployment, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_site(site)
    , m_deployment(deployment)
{
    setObjectName(u"deploymentDetail"_qs);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);

    auto *statusLine = new QHBoxLayout;
    statusLine->setSpacing(6);
    m_dot = new DeploymentDot(deployment.status, this);
    m_statusTitle = new QLabel(this);
    m_statusTitle->setObjectName(u"statusTitle"_qs);
    m_statusTitle->setFont(MenuFont::system(11, QFont::DemiBold));
    statusLine->addWidget(m_dot, 0, Qt::AlignVCenter);
    statusLine->addWidget(m_statusTitle, 0, Qt::AlignVCenter);
    statusLine->addStretch();
    texts->addLayout(statusLine);

    // At most two lines; a longer message ends in an ellipsis rather than in a line cut through.
    m_commitTitle = new ClampedText(QString(), 2, this);
    m_commitTitle->setObjectName(u"commitTitle"_qs);
    m_commitTitle->setFont(MenuFont::system(15, QFont::DemiBold));
    texts->addWidget(m_commitTitle);

    m_metaLine = new ElidedLabel(QString(), Qt::ElideRight, this);
    m_metaLine->setObjectName(u"metaLine"_qs);
    m_metaLine->setFont(MenuFont::system(12));
    // The meta line's colour is set once here; the status title's colour is set again on every
    // header update.
    m_metaLine->setColor(PanelColors(palette()).secondary());
    texts->addWidget(m_metaLine);
    header->addLayout(texts, 1);

    m_copyLog = new TextButton(u"Copy Log"_qs, this);
    m_copyLog->setObjectName(u"copyLogButton"_qs);
    // Hidden until a log arrives; applyLog shows it.
    m_copyLog->setVisible(false);
    connect(m_copyLog, &QPushButton::clicked, this, &DeploymentDetail::copyLog);
    auto *openInPloiButton = new TextButton(u"Open in Ploi"_qs, this);
    openInPloiButton->setObjectName(u"openInPloiButton"_qs);
    connect(openInPloiButton, &QPushButton::clicked, this, &DeploymentDetail::openInPloi);
    header->addWidget(m_copyLog, 0, Qt::AlignTop);
    header->addWidget(openInPloiButton, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    // Holds the one area widget that updateLogArea swaps; stretch 1 gives it all spare height.
    m_logLayout = new QVBoxLayout;
    m_logLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_logLayout, 1);

    // Fills the header and area for the first deployment; no fetch starts until the pane is shown.
    updateHeader();
    updateLogArea();
}

LogView *DeploymentDetail::logView() const
{
    // Null whenever the area holds anything but the log, since qobject_cast gives nullptr for any
    // other widget type.
    return qobject_cast<LogView *>(m_logArea);
}

void DeploymentDetail::setDeployment(const Deployment &deployment)
{
    // An equal value changes nothing, so repeated store refreshes do not rebuild the log area.
    if (deployment == m_deployment)
        return;
    m_deployment = deployment;
    updateHeader();
    updateLogArea();
    // Otherwise a deploy seen running, then finished after a reload, would wait for a log nobody fetches.
    if (m_onScreen)
        loadLog();
}

void DeploymentDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_onScreen = true;
    // Each time the pane comes on screen: a log that could not be fetched is tried again. A log already shown is
    // kept, as a deploy that ran has its final log.
    if (m_error && !m_loading) {
        // Clearing the error lets loadLog pass its guard, and the area shows the spinner while the
        // fetch is tried again.
        m_error.reset();
        updateLogArea();
    }
    loadLog();
}

void DeploymentDetail::loadLog()
{
    // An unfinished deploy has no final log yet; a fetch under way, a log in hand or a kept error
    // each stop another fetch.
    if (!m_deployment.status.isFinished() || m_loading || m_log || m_error)
        return;
    m_loading = true;
    // Runs on by itself; the guard keeps a late answer away from a pane that has been replaced.
    [[maybe_unused]] QCoro::Task<> job = run(this, m_store, m_site, m_deployment.id);
}

// Parameters are values and guarded pointers because the coroutine frame outlives the caller; the
// site and id stay those of the deployment that was asked for.
QCoro::Task<> DeploymentDetail::run(
    QPointer<DeploymentDetail> pane, QPointer<ServerStore> store, Site site, QString deploymentID)
{
    const LogResult result = co_await fetchLog(store, site, deploymentID);
    // A pane destroyed while the fetch waited is null here, and the result goes nowhere.
    if (pane)
        pane->applyLog(result);
}

QCoro::Task<DeploymentDetail::LogResult> DeploymentDetail::fetchLog(
    QPointer<ServerStore> store, Site site, QString deploymentID)
{
    // The store is already gone, so neither a log nor a message is returned.
    if (!store)
        co_return LogResult { std::nullopt, QString() };
    try {
        // Named first: g++ 12 frees the awaited value early when the co_await sits inside a braced initializer.
        QString log = co_await store->deployLog(site, deploymentID);
        co_return LogResult { std::move(log), QString() };
    } catch (const Error &error) {
        co_return LogResult { std::nullopt, error.userMessage() };
    } catch (const std::exception &error) {
        co_return LogResult { std::nullopt, QString::fromUtf8(error.what()) };
    }
}

void DeploymentDetail::applyLog(const LogResult &result)
{
    // m_loading is cleared first so a later showing can try again after an error.
    m_loading = false;
    if (result.log)
        m_log = result.log;
    else
        m_error = result.error;
    m_copyLog->setVisible(m_log.has_value());
    updateLogArea();
    // Tells the owner the area widget has been replaced.
    Q_EMIT logAreaChanged();
}

void DeploymentDetail::copyLog()
{
    if (m_log)
        Pasteboard::setString(*m_log);
}

void DeploymentDetail::openInPloi()
{
    // The page is picked by server id and site id together.
    Workspace::openURL(PloiDashboard::site(m_site.serverID, m_site.id));
}

void DeploymentDetail::updateHeader()
{
    const DeploymentStatus &status = m_deployment.status;
    const PanelColors colors(palette());
    QColor color = colors.secondary();
    // Deploying and scheduled show orange, failed shows red, and every other status uses the
    // secondary colour.
    if (status.kind() == DeploymentStatus::deploying || status.kind() == DeploymentStatus::scheduled)
        color = colors.orange();
    else if (status.kind() == DeploymentStatus::failed)
        color = colors.red();
    m_dot->setStatus(status);
    m_statusTitle->setText(status.title());
    setTextColor(m_statusTitle, color);
    // A deployment with no subject shows "No commit message" instead of an empty title.
    m_commitTitle->setText(m_deployment.subject().value_or(u"No commit message"_qs));
    m_metaLine->setText(metaLine(m_deployment));
}

void DeploymentDetail::updateLogArea()
{
    enum class Area { log, error, progress, notRun };
    Area wanted = Area::notRun;
    // An unfinished deploy gets the note. A finished one shows its log, else its error, else the
    // spinner while the fetch is pending.
    if (m_deployment.status.isFinished())
        wanted = m_log ? Area::log : m_error ? Area::error : Area::progress;

    // The log view is built once: its text never changes after that.
    if (wanted == Area::log && logView())
        return;
    // The old area is only deleted later, but m_logArea points at the new one at once below.
    if (m_logArea)
        m_logArea->deleteLater();
    switch (wanted) {
    case Area::log:
        // Whether the deployment failed is passed to LogView with the text.
        m_logArea = new LogView(*m_log, m_deployment.status.kind() == DeploymentStatus::failed, this);
        break;
    case Area::error: m_logArea = centredMessage(*m_error); break;
    case Area::progress: {
        m_logArea = new QWidget(this);
        auto *centre = new QVBoxLayout(m_logArea);
        auto *spinner = new Spinner(Spinner::Size::regular, m_logArea);
        spinner->setObjectName(u"logProgress"_qs);
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        break;
    }
    case Area::notRun: m_logArea = centredMessage(u"Ploi keeps a log only for deploys that ran."_qs); break;
    }
    // The layout holds only one area at a time: the previous one was removed above.
    m_logLayout->addWidget(m_logArea);
}

QWidget *DeploymentDetail::centredMessage(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(u"logMessage"_qs);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextColor(label, PanelColors(palette()).secondary());
    return label;
}

QString DeploymentDetail::metaLine(const Deployment &deployment, const QLocale &locale)
{
    QStringList parts;
    if (deployment.commitHash)
        parts << deployment.commitHash->left(12);
    if (deployment.source)
        parts << u"via "_qs + *deployment.source;
    if (deployment.createdAt)
        parts << formatTime(*deployment.createdAt, locale);
    // Missing parts are skipped: hash, source and time give three parts joined by spaced middle
    // dots, and none of them gives an empty string.
    return parts.join(u" · "_qs);
}

QString DeploymentDetail::formatTime(const QDateTime &time, const QLocale &locale)
{
    // Converted to local time before both the date and the clock time are taken from it.
    const QDateTime local = time.toLocalTime();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    // Whether the locale's short date format puts the day before the month sets the order:
    // "dd/MM/yyyy" gives "5 Mar" and "M/d/yy" gives "Mar 5". A format with no 'd' gives -1 and so
    // counts as day first.
    const bool dayFirst = shortDate.indexOf(u'd') < shortDate.indexOf(u'M');
    const QString date = locale.toString(local.date(), dayFirst ? u"d MMM"_qs : u"MMM d"_qs);
    // The clock part comes from ClockTime::format for the same local time and locale.
    return date + u", "_qs + ClockTime::format(local, locale);
}

} // namespace vantry
