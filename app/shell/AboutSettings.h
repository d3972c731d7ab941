#pragma once

#include "kit/ploi/SupportDetails.h"
#include "kit/ploi/WebsiteLinks.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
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
    /// and puts it on the clipboard. While the desktop is being asked the button is disabled under a busy pointer,
    /// and a call is ignored.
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
    // While the desktop is asked: the button disabled and the pointer busy over the tab.
    void showContacting(bool contacting);

    Updater *m_updater;
    bool m_copied = false;
    bool m_contacting = false;
    QToolButton *m_copyButton = nullptr;
    QCheckBox *m_automaticChecks = nullptr;
    QLabel *m_automaticChecksError = nullptr;
    QLabel *m_supportNote = nullptr;
    QPushButton *m_contactButton = nullptr;
    // Where the keyboard focus went when the disabled button gave it up; null when the button did not have it.
    QPointer<QWidget> m_focusWhileContacting;
};

} // namespace vantry
