#pragma once

#include "kit/ploi/DeployOutcome.h"

#include <QScrollArea>
#include <QStringList>

namespace vantry {

class ServerStore;

// The panel's warning banners, top to bottom: accounts whose refresh failed, failed deploys, failing servers.
// Rebuilt only when what they say changes. As tall as they are, up to a limit the panel sets when the screen is
// short of room; beyond it they scroll.
class BannerList : public QScrollArea
{
    Q_OBJECT

public:
    explicit BannerList(ServerStore &store, QWidget *parent = nullptr);

    void render();

    // The banners' own height at this width, whatever the limit.
    int contentHeight(int width) const;
    void setHeightLimit(int height);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    ServerStore &m_store;
    QWidget *m_column;
    QStringList m_keys;
    QList<DeployFailure> m_failures;
    int m_heightLimit = QWIDGETSIZE_MAX;
};

} // namespace vantry
