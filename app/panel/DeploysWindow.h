#pragma once

#include "kit/ploi/Site.h"

#include <QHash>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace vantry {

class DeploysView;
class ServerStore;

// The window of one site's recent deploys. Windows are made on demand, kept for the whole run in a registry
// keyed by site id, and only hidden when closed.
class DeploysWindow : public QWidget
{
    Q_OBJECT

public:
    // Opens or brings back the site's window, optionally selecting a deploy once the list has loaded.
    // Closes the active window first (from the panel, the panel itself).
    static void open(const Site &site, const std::optional<QString> &serverName,
                     const std::optional<QString> &initialSelection, ServerStore &store);

    // The window registered for a site; null when none was opened for it yet.
    static DeploysWindow *window(qint64 siteID);

    // The user-defaults key that keeps the frame every deploys window shares.
    static QString frameKey();

    // The current root view (replaced when the window is opened for another deploy).
    DeploysView *view() const { return m_view; }

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    explicit DeploysWindow(const Site &site);
    void setView(DeploysView *view, const QString &identity);
    // Off any other deploys window on screen at the same place.
    void cascade();
    void restoreFrame();
    void saveFrame() const;

    static QHash<qint64, DeploysWindow *> &windows();

    DeploysView *m_view = nullptr; // a child, owned by the window
    QString m_identity;
    QTimer m_saveFrame;
};

} // namespace vantry
