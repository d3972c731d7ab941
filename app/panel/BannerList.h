#pragma once

#include "kit/ploi/DeployOutcome.h"

#include <QStringList>
#include <QWidget>

namespace vantry {

class ServerStore;

// The panel's warning banners, top to bottom: accounts whose refresh failed, failed deploys, failing servers.
// Rebuilt only when what they say changes. As tall as they are: they scroll with the list, in the panel's column.
class BannerList : public QWidget
{
    Q_OBJECT

public:
    explicit BannerList(ServerStore &store, QWidget *parent = nullptr);

    void render();

private:
    ServerStore &m_store;
    QStringList m_keys;
    QList<DeployFailure> m_failures;
};

} // namespace vantry
