/*
 * Tests the General settings panel and the settings window that holds it, checking both the
 * widgets and what ends up in the stored defaults. Each test builds a SettingsFixture and creates
 * a GeneralSettings or SettingsView from the fixture's store and defaults. It passes an
 * environment whose PATH holds only a temporary bin folder and whose HOME is the temporary root,
 * so terminal lookup sees only the scripts the test installs. init empties the bin and config
 * folders before each test, so files from one test are not carried into the next.
 */
#include "app/shell/GeneralSettings.h"
#include "SettingsFixture.h"
#include "app/shell/SettingsView.h"
#include "platform/BundleInfo.h"
#include "platform/PanelColors.h"
#include "support/Await.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace vantry;
using vantry::test::SettingsFixture;

class GeneralSettingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Counts calls to the environment's notification-permission callback; init resets it to zero
    // before each test.
    int m_permissionRequests = 0;

    // The only folder on the PATH given to the panel, so a terminal counts as installed only if
    // install put a script here.
    QString bin() const { return m_root.filePath(u"bin"_qs); }

    // Writes each name as a shell script that exits 0 and makes it owner-executable, so a PATH
    // search finds it. A failing QVERIFY returns only from this helper, not from the calling test.
    void install(const QStringList &names)
    {
        for (const QString &name : names) {
            QFile script(bin() + u'/' + name);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexit 0\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    // An empty configHome falls back to root/config, which init clears; tests that pass their own
    // folder control where autostart entries go. Opening URLs does nothing here.
    GeneralSettings::Environment environment(const QString &configHome = QString())
    {
        QProcessEnvironment variables;
        variables.insert(u"PATH"_qs, bin());
        variables.insert(u"HOME"_qs, m_root.path());
        return { .requestNotificationPermission = [this] { ++m_permissionRequests; },
            .loginItemConfigHome = configHome.isEmpty() ? m_root.filePath(u"config"_qs) : configHome,
            .workspace = Workspace(variables),
            .openURL = [](const QUrl &) {} };
    }

private Q_SLOTS:
    // The temporary root lives for the whole test object, so its subfolders are removed and bin is
    // recreated here instead.
    void init()
    {
        QVERIFY(m_root.isValid());
        QDir(bin()).removeRecursively();
        QDir(m_root.filePath(u"config"_qs)).removeRecursively();
        QVERIFY(QDir().mkpath(bin()));
        m_permissionRequests = 0;
    }

    // Only the exact lowercase "about" selects the second tab. Different case, unknown text and a
    // non-text value all fall back to index 0.
    void tabSelectionPersists_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expectedIndex");
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("general") << QVariant(u"general"_qs) << 0;
        QTest::newRow("about") << QVariant(u"about"_qs) << 1;
        QTest::newRow("other case") << QVariant(u"About"_qs) << 0;
        QTest::newRow("unknown text") << QVariant(u"accounts"_qs) << 0;
        QTest::newRow("not a text") << QVariant(1) << 0;
    }

    // Switches to the other tab with 1 - expectedIndex, which flips 0 and 1, and expects that
    // tab's lowercase name to be stored. The inner scope destroys the first view before a second
    // one reads the stored key again.
    void tabSelectionPersists()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expectedIndex);
        SettingsFixture fixture;
        fixture.defaults->set(SettingsView::tabKey, stored);
        {
            SettingsView view(*fixture.store, *fixture.defaults, nullptr, environment());
            QCOMPARE(view.size(), QSize(500, 480));
            auto *tabs = view.findChild<QTabWidget *>(u"settingsTabs"_qs);
            QCOMPARE(tabs->tabText(0), u"General"_qs);
            QCOMPARE(tabs->tabText(1), u"About"_qs);
            QCOMPARE(tabs->currentIndex(), expectedIndex);
            // Showing a tab writes nothing; choosing one stores its raw value.
            QCOMPARE(fixture.defaults->object(SettingsView::tabKey),
                stored.isValid() ? std::optional(stored) : std::nullopt);
            tabs->setCurrentIndex(1 - expectedIndex);
            QCOMPARE(fixture.defaults->string(SettingsView::tabKey), expectedIndex == 0 ? u"about"_qs : u"general"_qs);
        }
        SettingsView reopened(*fixture.store, *fixture.defaults, nullptr, environment());
        QCOMPARE(reopened.findChild<QTabWidget *>(u"settingsTabs"_qs)->currentIndex(), 1 - expectedIndex);
    }

    // Stored intervals are seconds: 60, 300 and 900 match their labels, and absent shows the
    // 2-minute default. A value such as 45 that matches no choice leaves the picker with no
    // current text.
    void refreshPickerSelection_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("selected");
        QTest::newRow("absent: the default") << QVariant() << u"2 minutes"_qs;
        QTest::newRow("60") << QVariant(60.0) << u"1 minute"_qs;
        QTest::newRow("300") << QVariant(300.0) << u"5 minutes"_qs;
        QTest::newRow("900") << QVariant(900.0) << u"15 minutes"_qs;
        QTest::newRow("another value") << QVariant(45.0) << QString();
    }

    void refreshPickerSelection()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, selected);
        SettingsFixture fixture;
        fixture.defaults->set(u"refreshInterval"_qs, stored);
        GeneralSettings settings(*fixture.store, *fixture.defaults, environment());
        settings.show();
        auto *picker = settings.findChild<QComboBox *>(u"refreshPicker"_qs);
        QCOMPARE(picker->count(), 4);
        QCOMPARE(picker->currentText(), selected);
        // Displaying the picker changes nothing.
        QCOMPARE(
            fixture.defaults->object(u"refreshInterval"_qs), stored.isValid() ? std::optional(stored) : std::nullopt);
        // The test expects the store to report 120 in every row, including rows that store 60 or
        // 900.
        QCOMPARE(fixture.store->refreshInterval(), 120.0);
    }

    // Checks that only a real change of interval restarts the auto-refresh job. Reselecting the
    // current entry, or calling the slot directly with the current 120, must emit nothing and
    // leave the same job running. Choosing 5 minutes writes 300 to both the defaults and the store
    // and emits once. It also asks the old job to stop and replaces it with a different handle.
    void refreshPickerRestartsOnlyOnChange()
    {
        SettingsFixture fixture({ PloiAccount { u"A"_qs, u"Work"_qs, AccountColor::blue } });
        fixture.defaults->set(u"refreshInterval"_qs, 120.0);
        fixture.store->startAutoRefresh();
        const ServerStore::JobHandle loop = fixture.store->autoRefresh();
        QVERIFY(loop);
        GeneralSettings settings(*fixture.store, *fixture.defaults, environment());
        auto *picker = settings.findChild<QComboBox *>(u"refreshPicker"_qs);
        QSignalSpy intervals(fixture.store.get(), &ServerStore::refreshIntervalChanged);

        picker->setCurrentIndex(picker->currentIndex());
        settings.refreshIntervalChanged(120);
        QCOMPARE(intervals.count(), 0);
        QCOMPARE(fixture.store->autoRefresh(), loop);
        QVERIFY(!loop->stop_requested());

        picker->setCurrentIndex(picker->findText(u"5 minutes"_qs));
        QCOMPARE(fixture.defaults->doubleValue(u"refreshInterval"_qs), 300.0);
        QCOMPARE(fixture.store->refreshInterval(), 300.0);
        QCOMPARE(intervals.count(), 1);
        QVERIFY(loop->stop_requested());
        QVERIFY(fixture.store->autoRefresh());
        QVERIFY(fixture.store->autoRefresh() != loop);
    }

    // Each row pairs a checkbox's object name with the defaults key it writes.
    void notificationSwitches_data()
    {
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<QString>("key");
        QTest::newRow("deploys") << u"deployNotificationsToggle"_qs << u"deployNotifications"_qs;
        QTest::newRow("servers") << u"serverNotificationsToggle"_qs << u"serverNotifications"_qs;
    }

    // With nothing stored, both switches start on. Turning one off writes false and asks nothing.
    // Each time it is turned back on, true is written and permission is requested once, so two
    // off-on cycles give two requests.
    void notificationSwitches()
    {
        QFETCH(QString, toggle);
        QFETCH(QString, key);
        SettingsFixture fixture;
        GeneralSettings settings(*fixture.store, *fixture.defaults, environment());
        auto *box = settings.findChild<QCheckBox *>(toggle);
        QVERIFY(box->isChecked()); // on when nothing is stored
        QCOMPARE(m_permissionRequests, 0);

        box->click();
        QCOMPARE(fixture.defaults->object(key), std::optional<QVariant>(false));
        QCOMPARE(m_permissionRequests, 0);
        box->click();
        QCOMPARE(fixture.defaults->object(key), std::optional<QVariant>(true));
        QCOMPARE(m_permissionRequests, 1);
        box->click();
        box->click();
        QCOMPARE(m_permissionRequests, 2);
    }

    // A setting that cannot be saved is shown as such and its control goes back; nothing unsaved is written later.
    void failedSaveIsShownAndTheControlGoesBack()
    {
        // Checks that a failed save reverts the control and shows an error, and that a later save
        // does not write the earlier failed change.
        SettingsFixture fixture;
        GeneralSettings settings(*fixture.store, *fixture.defaults, environment());
        settings.show();
        auto *box = settings.findChild<QCheckBox *>(u"deployNotificationsToggle"_qs);
        auto *picker = settings.findChild<QComboBox *>(u"refreshPicker"_qs);
        auto *label = settings.findChild<QLabel *>(u"saveErrorLabel"_qs);
        QVERIFY(box && picker && label);
        // A folder where the file should be: no save can replace it, whoever runs the test.
        const QString file = fixture.defaults->filePath();
        // The file is removed first so that mkpath can create a directory at the same path.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));

        // Both changes fail to save. The checkbox goes back to checked, the picker back to 120,
        // and the store keeps 120.
        box->click();
        picker->setCurrentIndex(int(GeneralSettings::refreshChoices().indexOf(300)));
        QVERIFY(box->isChecked());
        QCOMPARE(picker->currentData().toDouble(), 120.0);
        QCOMPARE(fixture.store->refreshInterval(), 120.0);
        QVERIFY(label->isVisible());
        QVERIFY2(label->text().startsWith(u"Vantry could not save its settings: "_qs), qPrintable(label->text()));
        // saveError must hold the same text the label shows.
        QCOMPARE(settings.saveError(), std::optional<QString>(label->text()));

        // With the folder gone, choosing 300 again saves. The reopened file has 300 but no
        // deployNotifications key, so the failed click was not written along with it.
        QVERIFY(QDir(file).removeRecursively());
        picker->setCurrentIndex(int(GeneralSettings::refreshChoices().indexOf(300)));
        QVERIFY(!label->isVisible());
        const auto reopened = UserDefaults::atPath(file);
        QCOMPARE(reopened->doubleValue(u"refreshInterval"_qs), 300.0);
        QVERIFY(!reopened->object(u"deployNotifications"_qs));
    }

    // "installed" names the scripts put on PATH, and "offered" is the expected picker text.
    // "written" is what sshTerminal holds after the panel is shown. A stored terminal that is
    // missing or has no Linux form is replaced by "terminal".
    void terminalPicker_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("note"); // empty: none shown
        const QStringList both { u"x-terminal-emulator"_qs, u"ghostty"_qs };
        QTest::newRow("nothing stored") << QStringList { u"x-terminal-emulator"_qs } << QVariant()
                                        << QStringList { u"Terminal"_qs } << u"terminal"_qs << QString();
        QTest::newRow("Ghostty stored, not installed")
            << QStringList { u"x-terminal-emulator"_qs } << QVariant(u"ghostty"_qs) << QStringList { u"Terminal"_qs }
            << u"terminal"_qs << QString();
        QTest::newRow("Ghostty stored and installed") << both << QVariant(u"ghostty"_qs)
                                                      << QStringList { u"Terminal"_qs, u"Ghostty"_qs } << u"ghostty"_qs
                                                      << QString();
        QTest::newRow("iTerm has no Linux form") << both << QVariant(u"iTerm"_qs)
                                                 << QStringList { u"Terminal"_qs, u"Ghostty"_qs } << u"terminal"_qs
                                                 << QString();
        // The desktop's terminal is always offered, with a word when it cannot be found.
        QTest::newRow("no terminal at all")
            << QStringList() << QVariant(u"ghostty"_qs) << QStringList { u"Terminal"_qs } << u"terminal"_qs
            << u"No terminal was found. Install one, such as GNOME Terminal, Konsole or xterm, or name yours in the "
               "TERMINAL environment variable."_qs;
        QTest::newRow("only Ghostty, Terminal chosen")
            << QStringList { u"ghostty"_qs } << QVariant(u"terminal"_qs) << QStringList { u"Terminal"_qs, u"Ghostty"_qs }
            << u"terminal"_qs << u"Terminal was not found. Choose another terminal for SSH sessions in the settings."_qs;
    }

    // Runs each row: installs the scripts, stores the value, shows the panel and compares the
    // items, the stored value, the picker data and the note.
    void terminalPicker()
    {
        QFETCH(QStringList, installed);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, offered);
        QFETCH(QString, written);
        QFETCH(QString, note);
        install(installed);
        SettingsFixture fixture;
        fixture.defaults->set(u"sshTerminal"_qs, stored);
        GeneralSettings settings(*fixture.store, *fixture.defaults, environment());
        settings.show();
        auto *picker = settings.findChild<QComboBox *>(u"terminalPicker"_qs);
        QStringList items;
        for (int i = 0; i < picker->count(); ++i)
            items.append(picker->itemText(i));
        QCOMPARE(items, offered);
        // Showing the panel alone already rewrites an unusable stored choice.
        QCOMPARE(fixture.defaults->string(u"sshTerminal"_qs), written);
        QCOMPARE(picker->currentData().toString(), written);
        auto *noteLabel = settings.findChild<QLabel *>(u"terminalNote"_qs);
        // The note label is visible exactly when the row expects a note; an empty note means none
        // is shown.
        QCOMPARE(noteLabel->isVisible(), !note.isEmpty());
        QCOMPARE(noteLabel->text(), note);
        // Choosing the installed one answers the note.
        if (offered.contains(u"Ghostty"_qs) && !note.isEmpty()) {
            picker->setCurrentIndex(picker->findText(u"Ghostty"_qs));
            QVERIFY(!noteLabel->isVisible());
        }
    }

    // Checks that the choice is saved when picked and checked again each time the panel is shown.
    void terminalChoiceIsStoredAndCheckedAgainWhenShown()
    {
        install({ u"x-terminal-emulator"_qs, u"ghostty"_qs });
        SettingsFixture fixture;
        GeneralSettings settings(*fixture.store, *fixture.defaults, environment());
        settings.show();
        auto *picker = settings.findChild<QComboBox *>(u"terminalPicker"_qs);
        picker->setCurrentIndex(picker->findText(u"Ghostty"_qs));
        QCOMPARE(fixture.defaults->string(u"sshTerminal"_qs), u"ghostty"_qs);

        // Hiding and showing again repeats the check. Once the ghostty script is gone, the stored
        // choice falls back to "terminal" and the picker offers one item.
        settings.hide();
        QVERIFY(QFile::remove(bin() + u"/ghostty"_qs));
        settings.show();
        QCOMPARE(fixture.defaults->string(u"sshTerminal"_qs), u"terminal"_qs);
        QCOMPARE(picker->count(), 1);
    }

    // Checks that the launch-at-login toggle reads the current login entry and that clicking it
    // adds or removes the entry. An entry registered beforehand must make a newly built panel
    // start checked.
    void launchAtLogin()
    {
        SettingsFixture fixture;
        const QString configHome = m_root.filePath(u"config"_qs);
        const LoginItem item(u"com.corvanek.vantry"_qs, u"/usr/bin/vantry"_qs, configHome);
        item.registerItem();
        {
            // The toggle starts from the entry that is there.
            GeneralSettings settings(*fixture.store, *fixture.defaults, environment(configHome));
            QVERIFY(settings.findChild<QCheckBox *>(u"launchAtLoginToggle"_qs)->isChecked());
        }
        // After the entry is removed, a new panel starts unchecked. Clicking creates and then
        // deletes autostart/<identifier>.desktop under the config home, and no error is shown.
        item.unregisterItem();

        GeneralSettings settings(*fixture.store, *fixture.defaults, environment(configHome));
        settings.show();
        auto *toggle = settings.findChild<QCheckBox *>(u"launchAtLoginToggle"_qs);
        auto *error = settings.findChild<QLabel *>(u"launchErrorLabel"_qs);
        QVERIFY(!toggle->isChecked());
        toggle->click();
        QVERIFY(toggle->isChecked());
        QVERIFY(QFile::exists(configHome + u"/autostart/"_qs + BundleInfo::identifier() + u".desktop"_qs));
        QVERIFY(error->isHidden());
        toggle->click();
        QVERIFY(!toggle->isChecked());
        QVERIFY(!QFile::exists(configHome + u"/autostart/"_qs + BundleInfo::identifier() + u".desktop"_qs));
        QVERIFY(error->isHidden());
    }

    // Checks what the panel shows when the login entry cannot be changed, and that a later retry
    // works.
    void launchAtLoginFailure()
    {
        // A config home that is a plain file: no autostart folder can be made in it.
        const QString blocked = m_root.filePath(u"blocked"_qs);
        // An empty file created at the path that is then used as the config home.
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SettingsFixture fixture;
        GeneralSettings settings(*fixture.store, *fixture.defaults, environment(blocked));
        settings.show();
        auto *toggle = settings.findChild<QCheckBox *>(u"launchAtLoginToggle"_qs);
        auto *error = settings.findChild<QLabel *>(u"launchErrorLabel"_qs);
        toggle->click();
        // The failed click leaves the toggle unchecked and shows the prefix followed by some
        // detail. The text uses the red that PanelColors derives from the panel's palette.
        QVERIFY(!toggle->isChecked());
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().startsWith(u"Could not change launch at login: "_qs), qPrintable(error->text()));
        QVERIFY(error->text().size() > u"Could not change launch at login: "_qs.size());
        QCOMPARE(error->palette().color(QPalette::WindowText), PanelColors(settings.palette()).red());

        // Once the folder can be made, a retry goes through and the stale text goes.
        QVERIFY(QFile::remove(blocked));
        // The retry runs on the same widgets, so the error label must be hidden again after it
        // succeeds.
        toggle->click();
        QVERIFY(toggle->isChecked());
        QVERIFY(error->isHidden());
    }
};

// Generates main() for this test class; the .moc include is needed because a Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(GeneralSettingsTest)
#include "GeneralSettingsTest.moc"
