#pragma once

#include "kit/ploi/Deployment.h"
#include "kit/ploi/Site.h"

#include <QCoroTask>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantry {

class ClampedText;
class DeploymentDot;
class ElidedLabel;
class LogView;
class ServerStore;

// The right-hand pane of a deploys window: one deploy's status, commit and details, "Copy Log", "Open in Ploi"
// and its log. The log is fetched when the pane comes on screen, only for deploys that ran, and again on a later
// showing while it could not be fetched.
class DeploymentDetail : public QWidget
{
    Q_OBJECT

public:
    DeploymentDetail(ServerStore *store, const Site &site, const Deployment &deployment, QWidget *parent = nullptr);

    const Deployment &deployment() const { return m_deployment; }
    // Newer data for the same deploy (a reload of the list). A deploy that has finished since fetches its log.
    void setDeployment(const Deployment &deployment);

    const std::optional<QString> &log() const { return m_log; }
    const std::optional<QString> &error() const { return m_error; }
    LogView *logView() const;

    // Hash (12 characters), "via <source>" and the creation time, joined by " · ".
    static QString metaLine(const Deployment &deployment, const QLocale &locale = QLocale());
    // The creation time with abbreviated month, day, hour and minute in the locale's order.
    static QString formatTime(const QDateTime &time, const QLocale &locale);

Q_SIGNALS:
    // The log or the error has arrived and is on screen.
    void logAreaChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct LogResult
    {
        std::optional<QString> log;
        QString error;
    };
    static QCoro::Task<LogResult> fetchLog(QPointer<ServerStore> store, Site site, QString deploymentID);
    static QCoro::Task<> run(
        QPointer<DeploymentDetail> pane, QPointer<ServerStore> store, Site site, QString deploymentID);

    void loadLog();
    void applyLog(const LogResult &result);
    void copyLog();
    void openInPloi();
    void updateHeader();
    void updateLogArea();
    QWidget *centredMessage(const QString &text);

    QPointer<ServerStore> m_store;
    Site m_site;
    Deployment m_deployment;
    std::optional<QString> m_log;
    std::optional<QString> m_error;
    bool m_loading = false;
    bool m_onScreen = false;

    DeploymentDot *m_dot = nullptr;
    QLabel *m_statusTitle = nullptr;
    ClampedText *m_commitTitle = nullptr;
    ElidedLabel *m_metaLine = nullptr;
    QPushButton *m_copyLog = nullptr;
    QVBoxLayout *m_logLayout = nullptr;
    QWidget *m_logArea = nullptr;
};

} // namespace vantry
