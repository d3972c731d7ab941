#pragma once

#include "kit/ploi/Deployment.h"
#include "kit/ploi/Site.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace vantry {

class DeploymentDetail;
class ElidedLabel;
class RelativeTimes;
class ServerStore;

// The content of a deploys window: the site's recent deploys in a sidebar and the selected deploy beside it.
// The list is loaded each time the view comes on screen and on every press of the reload button; a list already
// shown stays while it is fetched again.
class DeploysView : public QWidget
{
    Q_OBJECT

public:
    DeploysView(ServerStore &store, const Site &site, const std::optional<QString> &serverName,
                const std::optional<QString> &initialSelection, QWidget *parent = nullptr);

    // A new opener with the same initial selection: the list and selection stay, the header follows.
    void setContext(ServerStore &store, const Site &site, const std::optional<QString> &serverName);

    // Starts another load; earlier ones still apply their results when they end, the last one last.
    void reload();

    const std::optional<QList<Deployment>> &deployments() const { return m_deployments; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &selection() const { return m_selection; }
    DeploymentDetail *detail() const { return m_detail; }

Q_SIGNALS:
    // A load has ended and its result is on screen.
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct LoadResult
    {
        std::optional<QList<Deployment>> deployments;
        QString error;
    };
    static QCoro::Task<LoadResult> fetch(QPointer<ServerStore> store, Site site);
    static QCoro::Task<> run(QPointer<DeploysView> view, QPointer<ServerStore> store, Site site);

    void load();
    void apply(const LoadResult &result);
    void listSelectionChanged();
    void markSelectedRows();
    void updateHeader();
    void updateList();
    void updateDetail();
    QWidget *emptyState(const QString &text, const QString &symbol, const QString &objectName);
    void replaceDetail(QWidget *content);

    QPointer<ServerStore> m_store;
    Site m_site;
    std::optional<QString> m_serverName;
    std::optional<QString> m_initialSelection;
    std::optional<QList<Deployment>> m_deployments;
    std::optional<QString> m_error;
    std::optional<QString> m_selection;
    RelativeTimes *m_relativeTimes = nullptr;

    ElidedLabel *m_domain = nullptr;
    QLabel *m_serverLabel = nullptr;
    QToolButton *m_reload = nullptr;
    QStackedLayout *m_listArea = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_listMessage = nullptr;
    QWidget *m_listProgress = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QWidget *m_detailContent = nullptr;
    DeploymentDetail *m_detail = nullptr;
};

} // namespace vantry
