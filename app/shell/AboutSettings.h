#pragma once

#include "kit/ploi/SupportDetails.h"
#include "kit/ploi/WebsiteLinks.h"

#include <QCoroTask>
#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace vantry {

class Updater;

/// The About tab: identity and version, update controls, website links, support mail and acknowledgements.
class AboutSettings : public QWidget
{
    Q_OBJECT

public:
    explicit AboutSettings(Updater *updater, QWidget *parent = nullptr);

    /// The application's one set of website links, from the bundle's "VantryWebsiteURL".
    static const WebsiteLinks &websiteLinks();
    /// The running application's version and system, read afresh.
    static SupportDetails supportDetails();

    void copySupportDetails();
    /// Opens the support mail once the desktop has answered; when nothing can open it, says so, gives the address
    /// and puts it on the clipboard. A click while the desktop is still being asked is ignored.
    void contactSupport();
    bool copied() const { return m_copied; }

    /// Opens links and the mail address, false when the desktop could not; tests replace it.
    std::function<QCoro::Task<bool>(const QUrl &)> openURL;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *identitySection();
    QWidget *updatesSection();
    QWidget *linksSection();
    QWidget *link(const QString &text, const QUrl &url, const QString &objectName);
    void showAcknowledgements();
    void showContactOutcome(bool opened);

    Updater *m_updater;
    bool m_copied = false;
    bool m_contacting = false;
    QToolButton *m_copyButton = nullptr;
    QCheckBox *m_automaticChecks = nullptr;
    QLabel *m_automaticChecksError = nullptr;
    QLabel *m_supportNote = nullptr;
};

} // namespace vantry
