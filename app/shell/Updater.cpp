/*
 * Runs update checks and downloads through an UpdateController and reports each outcome in a
 * message box that deletes itself on close. The controller exists only when the feed and key pass
 * UpdateController::isConfiguration. Automatic checks arrive through updateFound and go straight
 * to offerUpdate. A user's check goes from checkForUpdates to runCheck, then to a result dialog or
 * to offerUpdate. Accepting an offer starts the download coroutine, which opens the verified file
 * through openURL; m_busy marks a check or download in flight, and m_dialog points at the dialog
 * showDialog last opened.
 */
#include "app/shell/Updater.h"

#include "platform/Workspace.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace vantry {

Updater::Updater(const QString &feedText, const QString &publicKey, const QString &currentVersion,
                 QNetworkAccessManager *network, UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , openURL([](const QUrl &url) { Workspace::openURL(url); })
    , downloadDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
    , m_currentVersion(currentVersion)
{
    // Without a usable feed and key the updater stays unconfigured: m_controller stays null, and
    // the public methods here check it before use.
    if (!UpdateController::isConfiguration(feedText, publicKey))
        return;
    m_controller = std::make_unique<UpdateController>(QUrl(feedText, QUrl::StrictMode), publicKey.toLatin1(),
                                                      currentVersion, network, defaults);
    // Found by an automatic check, the offer has no widget to open over.
    connect(m_controller.get(), &UpdateController::updateFound, this,
            [this](const AppcastItem &item) { offerUpdate(item, nullptr); });
    m_controller->start();
}

Updater::~Updater() = default;

bool Updater::automaticallyChecksForUpdates() const
{
    return m_controller && m_controller->automaticallyChecksForUpdates();
}

void Updater::setAutomaticallyChecksForUpdates(bool enabled)
{
    if (m_controller)
        m_controller->setAutomaticallyChecksForUpdates(enabled);
}

void Updater::checkForUpdates(QWidget *parent)
{
    // A request made while a check or download is in flight is dropped, not queued.
    if (!m_controller || m_busy)
        return;
    runCheck(parent);
}

QCoro::Task<> Updater::runCheck(QPointer<QWidget> parent)
{
    QPointer<Updater> self(this);
    m_busy = true;
    std::optional<AppcastItem> newer;
    std::optional<QString> failure;
    try {
        newer = co_await m_controller->checkForUpdates();
    } catch (const UpdateError &error) {
        failure = error.userMessage();
    }
    // The updater may be destroyed while the check is suspended; then none of its members may be
    // touched, m_busy included.
    if (!self)
        co_return;
    m_busy = false;
    if (failure) {
        showDialog(parent, tr("Update Error"), tr("Vantry could not check for updates.\n\n%1").arg(*failure), true);
    } else if (!newer) {
        showDialog(parent, tr("You're up to date!"),
                   tr("Vantry %1 is currently the newest version available.").arg(m_currentVersion), false);
    } else {
        offerUpdate(*newer, parent);
    }
}

void Updater::offerUpdate(const AppcastItem &item, QWidget *parent)
{
    QMessageBox *box = showDialog(parent, tr("A new version of Vantry is available!"),
                                  tr("Vantry %1 is now available — you have %2.").arg(item.version, m_currentVersion),
                                  false);
    box->setStandardButtons(QMessageBox::NoButton);
    QPushButton *downloadButton = box->addButton(tr("Download and Open"), QMessageBox::AcceptRole);
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    if (item.releaseNotes.isValid() && !item.releaseNotes.isEmpty()) {
        QPushButton *notes = box->addButton(tr("Release Notes"), QMessageBox::HelpRole);
        notes->setObjectName(QStringLiteral("releaseNotesButton"));
        // The box closes on a click of any button in its button box; the notes open beside the offer instead, which
        // stays until the user decides.
        disconnect(notes, &QAbstractButton::clicked, box->findChild<QDialogButtonBox *>(), nullptr);
        connect(notes, &QPushButton::clicked, this, [this, url = item.releaseNotes] { openURL(url); });
    }
    box->addButton(tr("Later"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("laterButton"));
    // Held weakly because the download starts on a later click, when the widget that asked may be
    // gone; the click also closes the box, as Download has the accept role.
    QPointer<QWidget> owner(parent);
    connect(downloadButton, &QPushButton::clicked, this, [this, item, owner] { download(item, owner); });
}

QCoro::Task<> Updater::download(AppcastItem item, QPointer<QWidget> parent)
{
    QPointer<Updater> self(this);
    m_busy = true;
    QString path;
    QString failure;
    try {
        path = co_await m_controller->downloadAndVerify(item, downloadDirectory);
    } catch (const UpdateError &error) {
        failure = error.userMessage();
    }
    if (!self)
        co_return;
    m_busy = false;
    // A failed download is known by its empty path; the dialog shows the message caught from the
    // controller.
    if (path.isEmpty()) {
        showDialog(parent, tr("Update Error"), failure, true);
        co_return;
    }
    openURL(QUrl::fromLocalFile(path));
}

QMessageBox *Updater::showDialog(QWidget *parent, const QString &title, const QString &text, bool warning)
{
    // One update dialog at a time: a new one closes the last, which deletes itself on close and so
    // clears m_dialog.
    if (m_dialog)
        m_dialog->close();
    auto *box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("updateDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open(); // never a nested event loop
    m_dialog = box;
    return box;
}

} // namespace vantry
