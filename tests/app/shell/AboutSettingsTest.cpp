#include "app/shell/AboutSettings.h"
#include "app/shell/AcknowledgementsSheet.h"
#include "app/shell/Updater.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/EventLoopWatch.h"
#include "support/StandInPath.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using namespace vantry;

namespace {

// Stands in for the desktop's opener: it takes a moment to answer, as a desktop asked for its mail app does.
struct SlowOpener
{
    bool opens = false;
    QList<QUrl> asked;
    int answered = 0;

    QCoro::Task<bool> open(QUrl url)
    {
        asked.append(url);
        QCoro::Task<> answer = QCoro::sleepFor(100ms);
        co_await std::move(answer);
        ++answered;
        co_return opens;
    }
    std::function<QCoro::Task<bool>(const QUrl &)> function()
    {
        return [this](const QUrl &url) { return open(url); };
    }
};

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
        SlowOpener opener { .opens = true };
        about.openURL = opener.function();
        auto *note = about.findChild<QLabel *>(u"contactSupportNote"_qs);
        Pasteboard::setString(u"something else"_qs);
        about.findChild<QPushButton *>(u"contactSupportButton"_qs)->click();
        QCOMPARE(opener.asked.size(), 1);
        QCOMPARE(opener.asked[0].scheme(), u"mailto"_qs);
        const QUrlQuery query(opener.asked[0]);
        QCOMPARE(query.queryItemValue(u"subject"_qs, QUrl::FullyDecoded),
            u"Vantry "_qs + AboutSettings::supportDetails().version);
        QVERIFY(query.queryItemValue(u"body"_qs, QUrl::FullyDecoded).startsWith(u"\n\n--\nVantry "_qs));

        QTRY_COMPARE(opener.answered, 1);
        QVERIFY(note->isHidden());
        QCOMPARE(Pasteboard::string(), u"something else"_qs);
    }

    // Without a mail app the user is told, and gets the address to write to, selectable and on the clipboard.
    void contactSupportWithoutAMailApp()
    {
        AboutSettings about(nullptr);
        about.resize(500, 440); // the settings window's tab
        about.show();
        SlowOpener opener;
        about.openURL = opener.function();
        auto *note = about.findChild<QLabel *>(u"contactSupportNote"_qs);
        auto *button = about.findChild<QPushButton *>(u"contactSupportButton"_qs);
        QVERIFY(note && !note->isVisible());
        Pasteboard::setString(u"something else"_qs);

        button->click();
        QVERIFY(!note->isVisible()); // still asking
        QTRY_VERIFY(note->isVisible());
        QVERIFY2(note->text().contains(SupportDetails::email), qPrintable(note->text()));
        QVERIFY(note->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(Pasteboard::string(), SupportDetails::email);
        saveScreenshot(&about, u"about-no-mail-app.png"_qs);

        opener.opens = true;
        button->click();
        QTRY_VERIFY(!note->isVisible());
        QCOMPARE(opener.asked.size(), 2);
    }

    // Clicks while the desktop is being asked start no further questions; once it has answered, a click asks again.
    void contactSupportAsksOneQuestionAtATime()
    {
        AboutSettings about(nullptr);
        SlowOpener opener;
        about.openURL = opener.function();
        auto *button = about.findChild<QPushButton *>(u"contactSupportButton"_qs);
        Pasteboard::setString(u"something else"_qs);
        for (int click = 0; click < 3; ++click)
            button->click();
        QCOMPARE(opener.asked.size(), 1);
        QTRY_COMPARE(Pasteboard::string(), SupportDetails::email);
        button->click();
        QCOMPARE(opener.asked.size(), 2);
        QTRY_COMPARE(opener.answered, 2); // the opener outlives its answers
    }

    // The tab may close while the desktop is being asked: the late answer then changes nothing, and nothing is left
    // busy.
    void contactSupportAnswerAfterTheTabIsGone()
    {
        SlowOpener opener;
        auto about = std::make_unique<AboutSettings>(nullptr);
        about->openURL = opener.function();
        Pasteboard::setString(u"something else"_qs);
        about->findChild<QPushButton *>(u"contactSupportButton"_qs)->click();
        about.reset();
        QTRY_COMPARE(opener.answered, 1);
        QCOMPARE(Pasteboard::string(), u"something else"_qs);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void contactSupportShowsItIsWorking_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("hiddenMeanwhile");
        QTest::addColumn<bool>("focusMovedMeanwhile");
        QTest::newRow("mail app") << true << false << false;
        QTest::newRow("no mail app") << false << false << false;
        QTest::newRow("tab hidden while asking") << false << true << false;
        QTest::newRow("focus moved while asking") << true << false << true;
    }

    // While the desktop is asked, the button rests and the pointer over the tab is busy; both come back with the
    // answer, and so does the keyboard focus the disabled button gave up, unless the user has moved it meanwhile.
    void contactSupportShowsItIsWorking()
    {
        QFETCH(bool, opens);
        QFETCH(bool, hiddenMeanwhile);
        QFETCH(bool, focusMovedMeanwhile);
        AboutSettings about(nullptr);
        about.resize(500, 440); // the settings window's tab
        about.show();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        SlowOpener opener { .opens = opens };
        about.openURL = opener.function();
        auto *button = about.findChild<QPushButton *>(u"contactSupportButton"_qs);
        button->setFocus();
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);

        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(opener.asked.size(), 1);
        QVERIFY(!button->isEnabled());
        QCOMPARE(about.cursor().shape(), Qt::BusyCursor);
        QCOMPARE(button->cursor().shape(), Qt::BusyCursor); // the tab's, as the button has none of its own
        if (hiddenMeanwhile)
            about.hide();
        // The user moves on, away from where the disabled button passed the focus.
        auto *acknowledgements = about.findChild<QPushButton *>(u"acknowledgementsButton"_qs);
        if (focusMovedMeanwhile) {
            QVERIFY(!acknowledgements->hasFocus());
            acknowledgements->setFocus(Qt::MouseFocusReason);
        }

        QTRY_COMPARE(opener.answered, 1);
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(about.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
        if (hiddenMeanwhile) {
            about.show();
            QVERIFY(QTest::qWaitForWindowActive(&about));
            QVERIFY(button->isEnabled());
        } else if (focusMovedMeanwhile) {
            QVERIFY(acknowledgements->hasFocus());
        } else {
            QVERIFY(button->hasFocus());
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The desktop's own query, slower than its limit: the window keeps turning from the click on, and once the limit
    // has passed the user is told and has the address.
    void contactSupportStaysResponsiveWhileTheDesktopIsSlow()
    {
        test::StandInPath path;
        QVERIFY(path.isValid());
        QVERIFY(path.addScript(u"xdg-mime"_qs, "exec /bin/sleep 30\n"));
        // A blocking wait would stand still for the whole limit; the bounds leave a loaded machine room.
        const auto limit = 1000ms;
        AboutSettings about(nullptr);
        about.openURL = [limit](const QUrl &url) { return Workspace::openURL(url, limit); };
        about.show();
        auto *note = about.findChild<QLabel *>(u"contactSupportNote"_qs);
        Pasteboard::setString(u"something else"_qs);

        auto *button = about.findChild<QPushButton *>(u"contactSupportButton"_qs);

        test::EventLoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        button->click();
        QVERIFY(!button->isEnabled());
        QCOMPARE(about.cursor().shape(), Qt::BusyCursor);
        QTRY_VERIFY_WITH_TIMEOUT(note->isVisible(), 20000);
        const auto waited = std::chrono::milliseconds(clock.elapsed());
        QCOMPARE(Pasteboard::string(), SupportDetails::email);
        QVERIFY(button->isEnabled());
        QCOMPARE(about.cursor().shape(), Qt::ArrowCursor);
        const auto stall = watch.longestStall();
        qInfo("from the click on, the event loop stood still for at most %lld ms (%lld ms by the wall clock); "
              "note after %lld ms",
            qint64(stall.count()), qint64(watch.longestGap().count()), qint64(waited.count()));
        QVERIFY2(stall < limit / 2, qPrintable(u"the event loop stood still for %1 ms"_qs.arg(stall.count())));
        QVERIFY(waited >= limit * 9 / 10); // Qt's coarse timers may end a wait up to 5 % early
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
