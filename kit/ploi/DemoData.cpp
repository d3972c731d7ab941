#include "kit/ploi/DemoData.h"

namespace vantry {

const QString DemoData::startedCommitHash = QStringLiteral("9e1d47c2a8f05b3e6d1c4a7f8b2e0d9c3a5f6b18");
const QString DemoData::startedCommitMessage =
    QStringLiteral("Show the deploy log in Vantry\n\nOpens from the failed-deploy notification.");
const QString DemoData::startedSource = QStringLiteral("API");
const QString DemoData::longLogDeploymentID = QStringLiteral("demo-2-2");

QList<Server> DemoData::servers(int) { return {}; }
QList<Site> DemoData::sites(qint64, const QDateTime &) { return {}; }
QList<Deployment> DemoData::deployments(qint64, const QDateTime &) { return {}; }
QString DemoData::passingLog() { return {}; }
QString DemoData::failingLog() { return {}; }
const QString &DemoData::longLog()
{
    static const QString log;
    return log;
}

} // namespace vantry
