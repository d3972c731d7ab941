#include "app/shell/AboutSettings.h"
#include "app/shell/AcknowledgementsSheet.h"
#include "app/shell/Updater.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace vantry;

namespace {

void saveScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(VANTRY_SCREENSHOT_DIR));
    widget->grab().save(QStringLiteral(VANTRY_SCREENSHOT_DIR) + u'/' + name);
}

} // namespace

class AboutSettingsTest : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void copyPutsTheTwoLineDiagnosticOnTheClipboard()
    {
        AboutSettings about(nullptr);
        Pasteboard::setString(u"something else"_qs);
        QTest::mouseClick(about.findChild<QWidget *>(u"copyVersionButton"_qs), Qt::LeftButton);
        QVERIFY(about.copied());
        const QStringList lines = Pasteboard::string().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(u"Vantry "_qs));
        QCOMPARE(lines[0], u"Vantry "_qs + AboutSettings::supportDetails().version);
    }

    void contactSupportOpensTheMailLink()
    {
        AboutSettings about(nullptr);
        QList<QUrl> opened;
        about.openURL = [&opened](const QUrl &url) {
            opened.append(url);
            return true;
        };
        about.findChild<QPushButton *>(u"contactSupportButton"_qs)->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), u"mailto"_qs);
        const QUrlQuery query(opened[0]);
        QCOMPARE(query.queryItemValue(u"subject"_qs, QUrl::FullyDecoded),
            u"Vantry "_qs + AboutSettings::supportDetails().version);
        QVERIFY(query.queryItemValue(u"body"_qs, QUrl::FullyDecoded).startsWith(u"\n\n--\nVantry "_qs));
    }

    // Without a mail app the user is told, and gets the address to write to, selectable and on the clipboard.
    void contactSupportWithoutAMailApp()
    {
        AboutSettings about(nullptr);
        about.resize(500, 440); // the settings window's tab
        about.show();
        bool opens = false;
        about.openURL = [&opens](const QUrl &) { return opens; };
        auto *note = about.findChild<QLabel *>(u"contactSupportNote"_qs);
        QVERIFY(note && !note->isVisible());
        Pasteboard::setString(u"something else"_qs);

        about.findChild<QPushButton *>(u"contactSupportButton"_qs)->click();
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains(SupportDetails::email), qPrintable(note->text()));
        QVERIFY(note->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(Pasteboard::string(), SupportDetails::email);
        saveScreenshot(&about, u"about-no-mail-app.png"_qs);

        opens = true;
        about.findChild<QPushButton *>(u"contactSupportButton"_qs)->click();
        QVERIFY(!note->isVisible());
    }

    void updateControlsFollowConfiguration_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("not configured") << false;
        QTest::newRow("configured") << true;
    }

    void updateControlsFollowConfiguration()
    {
        QFETCH(bool, configured);
        auto defaults = UserDefaults::atPath(m_dir.filePath(u"about.conf"_qs));
        // An unreachable feed: nothing here checks, the controls only follow the configuration.
        Updater updater(configured ? u"http://127.0.0.1:9/appcast.xml"_qs : QString(),
            configured ? u"a2V5"_qs : QString(), u"1.0.0"_qs, &m_network, defaults.get());
        AboutSettings about(&updater);
        QCOMPARE(about.findChild<QCheckBox *>(u"automaticUpdatesToggle"_qs)->isEnabled(), configured);
        QCOMPARE(about.findChild<QPushButton *>(u"checkForUpdatesButton"_qs)->isEnabled(), configured);
        QLabel *footer = about.findChild<QLabel *>(u"updatesFooter"_qs);
        QCOMPARE(footer != nullptr, !configured);
        if (footer)
            QCOMPARE(footer->text(), u"Updates are not configured in this build."_qs);
        QVERIFY(about.findChild<QLabel *>(u"changelogLink"_qs)->isEnabled());
    }

    void automaticToggleWritesTheUpdaterSetting()
    {
        auto defaults = UserDefaults::atPath(m_dir.filePath(u"toggle.conf"_qs));
        Updater updater(u"http://127.0.0.1:9/appcast.xml"_qs, u"a2V5"_qs, u"1.0.0"_qs, &m_network, defaults.get());
        {
            AboutSettings about(&updater);
            about.show();
            QCheckBox *toggle = about.findChild<QCheckBox *>(u"automaticUpdatesToggle"_qs);
            QVERIFY(!toggle->isChecked());
            toggle->setChecked(true);
            QVERIFY(updater.automaticallyChecksForUpdates());
        }
        AboutSettings reopened(&updater);
        reopened.show();
        QVERIFY(reopened.findChild<QCheckBox *>(u"automaticUpdatesToggle"_qs)->isChecked());
    }

    // A choice that cannot be saved is shown under the toggle, which goes back; once saving works it is saved.
    void automaticToggleThatCannotBeSavedGoesBack()
    {
        const QString file = m_dir.filePath(u"unsaved-toggle.conf"_qs);
        auto defaults = UserDefaults::atPath(file);
        Updater updater(u"http://127.0.0.1:9/appcast.xml"_qs, u"a2V5"_qs, u"1.0.0"_qs, &m_network, defaults.get());
        AboutSettings about(&updater);
        about.resize(500, 440); // the settings window's tab
        about.show();
        auto *toggle = about.findChild<QCheckBox *>(u"automaticUpdatesToggle"_qs);
        auto *error = about.findChild<QLabel *>(u"automaticUpdatesError"_qs);
        QVERIFY(toggle && error && !error->isVisible());
        QVERIFY(QDir().mkpath(file)); // a folder where the file should be: no save can replace it

        toggle->click();
        QVERIFY(!toggle->isChecked());
        QVERIFY(!updater.automaticallyChecksForUpdates());
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().startsWith(u"Vantry could not save its settings: "_qs), qPrintable(error->text()));
        saveScreenshot(&about, u"about-toggle-not-saved.png"_qs);

        QVERIFY(QDir(file).removeRecursively());
        toggle->click();
        QVERIFY(toggle->isChecked());
        QVERIFY(!error->isVisible());
        defaults.reset();
        QVERIFY(UserDefaults::atPath(file)->boolValue(QString::fromLatin1(UpdateController::automaticChecksKey)));
    }

    void acknowledgementsText()
    {
        QVERIFY(AcknowledgementsSheet::loadText().contains(u"Qt"_qs));
        QCOMPARE(AcknowledgementsSheet::loadText(u":/missing.txt"_qs), QString());
        QTemporaryDir dir;
        QFile bad(dir.filePath(u"bad.txt"_qs));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\xff\xfe\xfa not UTF-8");
        bad.close();
        QCOMPARE(AcknowledgementsSheet::loadText(bad.fileName()), QString());

        AcknowledgementsSheet sheet;
        QCOMPARE(sheet.size(), QSize(600, 420));
        QVERIFY(!sheet.findChild<QPlainTextEdit *>()->toPlainText().isEmpty());
    }
};

QTEST_MAIN(AboutSettingsTest)
#include "AboutSettingsTest.moc"
