#include "SettingsFixture.h"
#include "app/shell/GeneralSettings.h"
#include "app/shell/SettingsView.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/WheelNeedsFocus.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

using namespace vantry;
using vantry::test::SettingsFixture;

namespace {

// One notch of the wheel away from the user, over the middle of `widget`, as the window system delivers it: an
// event the widget leaves unaccepted goes on to its parents.
void wheelUp(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // As QTest sends its spontaneous key events: sendEvent() would mark it synthesized, and so not passed on.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}

} // namespace

// A wheel turned over a setting while it scrolls a settings page scrolls the page on and changes nothing; once the
// control has focus, the wheel is its own.
class SettingsWheelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    GeneralSettings::Environment environment()
    {
        // Two terminals installed, so the terminal picker has a choice to change.
        const QString bin = m_root.filePath(u"bin"_qs);
        QDir().mkpath(bin);
        for (const QString &name : { u"x-terminal-emulator"_qs, u"ghostty"_qs }) {
            QFile script(bin + u'/' + name);
            if (script.open(QIODevice::WriteOnly))
                script.write("#!/bin/sh\nexit 0\n");
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QProcessEnvironment variables;
        variables.insert(u"PATH"_qs, bin);
        variables.insert(u"HOME"_qs, m_root.path());
        return { .requestNotificationPermission = [] {},
            .loginItemConfigHome = m_root.filePath(u"config"_qs),
            .workspace = Workspace(variables),
            .openURL = [](const QUrl &) {} };
    }

    // Shows `window` too short for its page, scrolled so that `control` is in view with room to scroll back up;
    // then focuses the control or leaves it without focus, and turns the wheel over it. Answers whether the page
    // scrolled; the test has failed when the page could not be set up so.
    static bool turnWheelOver(QWidget *window, QWidget *control, bool focused)
    {
        window->resize(420, 160);
        window->show();
        window->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(window)); }();
        auto *scroll = window->findChild<QScrollArea *>();
        QScrollBar *bar = scroll->verticalScrollBar();
        scroll->ensureWidgetVisible(control, 0, 0);
        [&] {
            QVERIFY(bar->maximum() > 0);
            QVERIFY(bar->value() > 0);
        }();
        if (focused)
            control->setFocus(Qt::TabFocusReason);
        else
            control->clearFocus();
        [&] { QTRY_COMPARE(control->hasFocus(), focused); }();
        const int before = bar->value();
        wheelUp(control);
        QApplication::processEvents();
        return bar->value() < before;
    }

    // How `control` draws with focus, then without.
    static std::pair<QImage, QImage> focusedAndNot(QWidget *control)
    {
        const auto drawn = [control] { return control->grab().toImage(); };
        [&] { QTRY_VERIFY(control->hasFocus()); }();
        const QImage focused = drawn();
        control->clearFocus();
        return { focused, drawn() };
    }

private Q_SLOTS:
    void settingsPage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("chosen"); // by the wheel, when the control has focus
        QTest::addColumn<bool>("focused");
        for (const bool focused : { false, true }) {
            const char *focus = focused ? "focused" : "not focused";
            QTest::addRow("refresh interval, %s", focus)
                << u"refreshPicker"_qs << u"refreshInterval"_qs << QVariant(120.0) << QVariant(60.0) << focused;
            QTest::addRow("terminal, %s", focus) << u"terminalPicker"_qs << u"sshTerminal"_qs << QVariant(u"ghostty"_qs)
                                                 << QVariant(u"terminal"_qs) << focused;
        }
    }

    void settingsPage()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, chosen);
        QFETCH(bool, focused);
        SettingsFixture fixture;
        fixture.defaults->set(key, stored);
        GeneralSettings settings(*fixture.store, *fixture.defaults, environment());
        auto *picker = settings.findChild<QComboBox *>(control);
        QVERIFY(picker);

        const bool scrolled = turnWheelOver(&settings, picker, focused);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(fixture.defaults->object(key).value_or(QVariant()), focused ? chosen : stored);
        if (key == u"refreshInterval")
            QCOMPARE(fixture.store->refreshInterval(), focused ? 60.0 : 120.0);
        QCOMPARE(scrolled, !focused);
    }

    // The picker clicked and left with Escape, the window closed with its close button and opened again as the panel
    // opens it: the window hands the picker its focus back, and shows it, but the user has not chosen the picker in
    // this showing, so the wheel turned over it scrolls the page and changes nothing.
    void reopenedWindow()
    {
        // Accounts enough for the page to scroll.
        QList<PloiAccount> accounts;
        for (int i = 0; i < 8; ++i)
            accounts << PloiAccount { QString::number(i), u"Account %1"_qs.arg(i), AccountColor::blue };
        SettingsFixture fixture(accounts);
        // The first choice would leave the wheel nowhere to turn it.
        fixture.defaults->set(u"sshTerminal"_qs, u"ghostty"_qs);
        SettingsWindow window(*fixture.store, *fixture.defaults, nullptr, environment());
        window.present();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *picker = window.findChild<QComboBox *>(u"terminalPicker"_qs);
        auto *scroll = window.view()->generalSettings()->findChild<QScrollArea *>();
        scroll->ensureWidgetVisible(picker, 0, 0);
        QTest::mouseClick(picker, Qt::LeftButton);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(picker->hasFocus());
        const QVariant chosen = fixture.defaults->object(u"sshTerminal"_qs).value_or(QVariant());
        QVERIFY(chosen.isValid());

        window.close(); // what the close button asks
        QVERIFY(!window.isVisible());
        window.present();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QScrollBar *bar = scroll->verticalScrollBar();
        scroll->ensureWidgetVisible(picker, 0, 0);
        QVERIFY(bar->value() > 0);
        const int before = bar->value();
        wheelUp(picker);
        QApplication::processEvents();
        QCOMPARE(fixture.defaults->object(u"sshTerminal"_qs).value_or(QVariant()), chosen);
        QVERIFY(bar->value() < before);
        const auto [focused, unfocused] = focusedAndNot(picker);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(focused != unfocused, "the picker draws its focus as it draws none");

        // The focus handed back as activation does, then a click on the picker: now the wheel is its own.
        picker->setFocus(Qt::ActiveWindowFocusReason);
        QTest::mouseClick(picker, Qt::LeftButton);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        wheelUp(picker);
        QCOMPARE(fixture.defaults->object(u"sshTerminal"_qs).value_or(QVariant()), QVariant(u"terminal"_qs));
    }

    // A control focused by a click shows it, though the style draws focus only after a focus change by keyboard.
    void focusShows_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("refresh interval") << u"refreshPicker"_qs;
        QTest::newRow("terminal") << u"terminalPicker"_qs;
    }

    void focusShows()
    {
        QFETCH(QString, control);
        SettingsFixture fixture;
        GeneralSettings settings(*fixture.store, *fixture.defaults, environment());
        settings.show();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        auto *picker = settings.findChild<QComboBox *>(control);
        picker->setFocus(Qt::MouseFocusReason);
        const auto [focused, unfocused] = focusedAndNot(picker);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(focused != unfocused, "the picker draws its focus as it draws none");
    }

    // Any page guarded: spin boxes too.
    void spinBox_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("not focused") << false;
        QTest::newRow("focused") << true;
    }

    void spinBox()
    {
        QFETCH(bool, focused);
        QWidget window;
        auto *scroll = new QScrollArea(&window);
        (new QVBoxLayout(&window))->addWidget(scroll);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addSpacing(400);
        auto *spin = new QSpinBox(page);
        spin->setValue(5);
        column->addWidget(spin);
        column->addSpacing(400);
        scroll->setWidget(page);
        WheelNeedsFocus::guard(page);

        const bool scrolled = turnWheelOver(&window, spin, focused);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(spin->value(), focused ? 6 : 5);
        QCOMPARE(scrolled, !focused);
    }
};

QTEST_MAIN(SettingsWheelTest)
#include "SettingsWheelTest.moc"
