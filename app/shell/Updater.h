#pragma once

#include "platform/UpdateController.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QWidget;

namespace vantry {

class UserDefaults;

/// The application's one updater: configured only when the build names an update feed and a signing key; the
/// user-started check and the automatic daily one report in dialogs of their own.
class Updater : public QObject
{
    Q_OBJECT

public:
    Updater(const QString &feedText, const QString &publicKey, const QString &currentVersion,
            QNetworkAccessManager *network, UserDefaults *defaults, QObject *parent = nullptr);
    ~Updater() override;

    bool isConfigured() const { return m_controller != nullptr; }
    /// Null when not configured.
    UpdateController *controller() const { return m_controller.get(); }

    bool automaticallyChecksForUpdates() const;
    /// Throws SettingsStorage::SaveError when the setting could not be saved.
    void setAutomaticallyChecksForUpdates(bool enabled);

    /// "Check for Updates…": reports the outcome in a dialog over `parent`. Does nothing when not configured.
    void checkForUpdates(QWidget *parent = nullptr);

    /// Opens addresses and downloaded files; tests replace it.
    std::function<void(const QUrl &)> openURL;
    /// Where downloads go; the user's download folder unless set.
    QString downloadDirectory;

    /// The dialog on screen, if any (tests answer it).
    QMessageBox *currentDialog() const { return m_dialog; }

private:
    QCoro::Task<> runCheck(QPointer<QWidget> parent);
    QCoro::Task<> download(AppcastItem item, QPointer<QWidget> parent);
    void offerUpdate(const AppcastItem &item, QWidget *parent);
    QMessageBox *showDialog(QWidget *parent, const QString &title, const QString &text, bool warning);

    std::unique_ptr<UpdateController> m_controller;
    QString m_currentVersion;
    QPointer<QMessageBox> m_dialog;
    bool m_busy = false;
};

} // namespace vantry
