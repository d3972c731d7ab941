/*
 * Tests the accounts part of the settings: one row per account with a status line, the sheet that
 * adds or edits an account, the colour it offers, when it lets a save start, where a token ends
 * up, the removal alert, and the problem note above the list. Each test builds a SettingsFixture,
 * which holds the store, its token store and defaults, and a Ploi service that answers `accept`ed
 * tokens with the given servers and sites and refuses `refuse`d ones. Ploi's answers must be set
 * before `refresh` is awaited, and a section reads the store as it stands when built, then follows
 * its changes.
 */
#include "SettingsFixture.h"
#include "app/shell/AccountSheet.h"
#include "app/shell/AccountSwatch.h"
#include "app/shell/GeneralSettings.h"
#include "app/shell/PloiAccountsSection.h"
#include "kit/ploi/ApiToken.h"
#include "kit/store/Keychain.h"
#include "kit/store/KeychainTokenStore.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"
#include "support/Await.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vantry;
using vantry::test::SettingsFixture;

namespace {

// Blue unless told otherwise; used both to seed fixtures and to compare with what the store holds
// after an edit.
PloiAccount account(const QString &id, const QString &name, AccountColor color = AccountColor::blue)
{
    return PloiAccount { id, name, color };
}

// The removal alert is not handed back by `confirmRemoval`, so it is found as the first visible
// message box among the top-level windows; null when none is up.
QMessageBox *removalAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Writes a PNG of the widget as drawn now into the screenshot folder, making the folder first.
void saveScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(VANTRY_SCREENSHOT_DIR));
    widget->grab().save(QStringLiteral(VANTRY_SCREENSHOT_DIR) + u'/' + name);
}

} // namespace

// Every slot makes its own fixture, so no test sees another's accounts or tokens; only the
// keychain service name is shared across the run.
class AccountSettingsTest : public QObject
{
    Q_OBJECT

    // The real secret store of the test session, under a service of this run's own.
    const QString m_service = u"com.corvanek.vantry.settings-test-%1"_qs.arg(QCoreApplication::applicationPid());

    // Rows are found by object name, "accountRow-" plus the account id; null once the row is gone,
    // which the removal tests wait for.
    static QWidget *row(PloiAccountsSection &section, const QString &id)
    {
        return section.findChild<QWidget *>(u"accountRow-"_qs + id);
    }

    // The sheet is there as soon as the click returns, so callers can check it without waiting.
    static AccountSheet *openAdd(PloiAccountsSection &section)
    {
        section.findChild<QPushButton *>(u"addAccountButton"_qs)->click();
        return section.sheet();
    }

private Q_SLOTS:
    // The symbol theme is set before any section draws its icons, and the screenshot folder is
    // made once for the run.
    void initTestCase()
    {
        SymbolIcon::ensureTheme();
        QVERIFY(QDir().mkpath(QStringLiteral(VANTRY_SCREENSHOT_DIR)));
    }

    // Each entry of `sitesPerServer` is one server and how many sites it has, so the list gives
    // both counts of the status line.
    void statusLine_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("tokenValid");
        QTest::addColumn<QList<int>>("sitesPerServer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isError");
        // The token would be accepted, but with no refresh yet the row still says it is loading.
        QTest::newRow("before the first refresh") << false << true << QList<int> { 1 } << u"Loading…"_qs << false;
        QTest::newRow("error without any completed refresh")
            << true << false << QList<int> {} << u"Ploi rejected the API token. Check it in Settings."_qs << true;
        // Singular forms: one server and one site read "server" and "site".
        QTest::newRow("one of each") << true << true << QList<int> { 1 } << u"1 server · 1 site"_qs << false;
        QTest::newRow("servers without sites")
            << true << true << QList<int> { 0, 0 } << u"2 servers · 0 sites"_qs << false;
        // The site count is the sum over all servers: { 2, 0, 3 } makes 3 servers and 2 + 0 + 3 =
        // 5 sites.
        QTest::newRow("sites summed over servers")
            << true << true << QList<int> { 2, 0, 3 } << u"3 servers · 5 sites"_qs << false;
        QTest::newRow("no servers") << true << true << QList<int> {} << u"0 servers · 0 sites"_qs << false;
    }

    // The error line is red and every other line is the secondary colour, both taken from
    // PanelColors of the section's palette.
    void statusLine()
    {
        QFETCH(bool, refresh);
        QFETCH(bool, tokenValid);
        QFETCH(QList<int>, sitesPerServer);
        QFETCH(QString, expected);
        QFETCH(bool, isError);
        SettingsFixture fixture({ account(u"A"_qs, u"Work"_qs) });
        QJsonArray servers;
        QHash<qint64, QJsonArray> sites;
        // Servers are numbered from 1, and each site id is 100 times its server's number plus its
        // index, so ids never clash: server 3's second site is 301.
        for (int s = 0; s < sitesPerServer.size(); ++s) {
            servers.append(SettingsFixture::server(s + 1, u"web-%1"_qs.arg(s + 1)));
            for (int i = 0; i < sitesPerServer[s]; ++i)
                sites[s + 1].append(SettingsFixture::site(100 * (s + 1) + i, s + 1, u"s%1.example.com"_qs.arg(i)));
        }
        // A refused token makes the refresh end in the token error, which with no earlier refresh
        // is all the row can show.
        if (tokenValid)
            fixture.accept(SettingsFixture::tokenOf(u"A"_qs), servers, sites);
        else
            fixture.refuse(SettingsFixture::tokenOf(u"A"_qs));
        if (refresh)
            test::await(fixture.store->refresh());

        // Built after the refresh, so the row shows the refreshed state at once, without waiting.
        PloiAccountsSection section(*fixture.store, {});
        QWidget *accountRow = row(section, u"A"_qs);
        QVERIFY(accountRow);
        QCOMPARE(accountRow->findChild<QLabel *>(u"accountName"_qs)->text(), u"Work"_qs);
        auto *status = accountRow->findChild<QLabel *>(u"accountStatus"_qs);
        QCOMPARE(status->text(), expected);
        const PanelColors colors(section.palette());
        QCOMPARE(status->palette().color(QPalette::WindowText), isError ? colors.red() : colors.secondary());
    }

    // Here the section is built before the refresh, so the status texts arrive through the store's
    // updates and are waited for.
    void rowsFollowTheStore()
    {
        SettingsFixture fixture({ account(u"A"_qs, u"Work"_qs), account(u"B"_qs, u"Side"_qs, AccountColor::pink) });
        fixture.accept(SettingsFixture::tokenOf(u"A"_qs), { SettingsFixture::server(1, u"web"_qs) });
        fixture.refuse(SettingsFixture::tokenOf(u"B"_qs));
        PloiAccountsSection section(*fixture.store, {});
        test::await(fixture.store->refresh());
        // Account A got one server and no sites; B's token was refused, so B alone shows the
        // error.
        QTRY_COMPARE(row(section, u"A"_qs)->findChild<QLabel *>(u"accountStatus"_qs)->text(), u"1 server · 0 sites"_qs);
        QTRY_COMPARE(row(section, u"B"_qs)->findChild<QLabel *>(u"accountStatus"_qs)->text(),
            u"Ploi rejected the API token. Check it in Settings."_qs);
        // Removing A drops only its row; B's stays.
        test::await(fixture.store->removeAccount(u"A"_qs));
        QTRY_VERIFY(!row(section, u"A"_qs));
        QVERIFY(row(section, u"B"_qs));
    }

    // A refresh replaces every row widget while the row's menu is open; the menu is held in a
    // QPointer to see that it outlives its row.
    void rowMenuSurvivesARebuiltRow()
    {
        SettingsFixture fixture({ account(u"A"_qs, u"Work"_qs) });
        QWidget window;
        auto *section = new PloiAccountsSection(*fixture.store, {}, &window);
        window.show();
        auto *button = row(*section, u"A"_qs)->findChild<QToolButton *>(u"accountMenuButton"_qs);
        QCOMPARE(button->toolTip(), u"Edit or remove Work"_qs);
        button->click();
        QPointer<QMenu> menu = section->findChild<QMenu *>(u"accountMenu"_qs);
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QStringList items;
        for (QAction *action : menu->actions())
            items.append(action->isSeparator() ? u"-"_qs : action->text());
        // Separators are listed as "-" so the order of items and the split between them can be
        // compared in one go.
        QCOMPARE(items, (QStringList { u"Edit…"_qs, u"-"_qs, u"Remove…"_qs }));

        // A refresh rebuilds the rows while the menu is up; its items still act on the account.
        test::await(fixture.store->refresh());
        // The refresh has rebuilt the row once its menu button is a new object.
        QTRY_VERIFY(row(*section, u"A"_qs)->findChild<QToolButton *>(u"accountMenuButton"_qs) != button);
        QVERIFY(menu);
        // The action from the old menu still opens the edit sheet for A, with a Save button rather
        // than an add button.
        menu->findChild<QAction *>(u"editAction"_qs)->trigger();
        menu->close();
        QVERIFY(section->sheet());
        QCOMPARE(section->sheet()->mode().identity(), u"A"_qs);
        QCOMPARE(section->sheet()->findChild<QPushButton *>(u"saveButton"_qs)->text(), u"Save"_qs);
        // Closes the sheet so that no window-modal sheet outlives the test window.
        section->sheet()->reject();
    }

    // Which colour a new account is offered: blue taken gives purple; blue, purple and orange
    // taken give pink; with all seven taken it is blue again. Only the first account gets a name
    // filled in, "Ploi".
    void colourOffered_data()
    {
        QTest::addColumn<QList<AccountColor>>("used");
        QTest::addColumn<AccountColor>("offered");
        QTest::addColumn<QString>("name");
        QTest::newRow("no accounts") << QList<AccountColor> {} << AccountColor::blue << u"Ploi"_qs;
        QTest::newRow("blue, purple, orange")
            << QList<AccountColor> { AccountColor::blue, AccountColor::purple, AccountColor::orange }
            << AccountColor::pink << QString();
        QTest::newRow("only blue taken") << QList<AccountColor> { AccountColor::blue } << AccountColor::purple
                                         << QString();
        QTest::newRow("all seven") << allAccountColors() << AccountColor::blue << QString();
    }

    void colourOffered()
    {
        QFETCH(QList<AccountColor>, used);
        QFETCH(AccountColor, offered);
        QFETCH(QString, name);
        QList<PloiAccount> accounts;
        // Each account gets a fresh id and is named after its colour, so names never collide.
        for (AccountColor color : used)
            accounts.append(account(PloiAccount::makeID(), rawValue(color), color));
        SettingsFixture fixture(accounts);
        QWidget window;
        auto *section = new PloiAccountsSection(*fixture.store, {}, &window);
        window.show();
        AccountSheet *sheet = openAdd(*section);
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        // The sheet is window-modal and 420 wide; of its seven swatches, just the offered colour
        // is selected.
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->width(), 420);
        QCOMPARE(sheet->color(), offered);
        QCOMPARE(sheet->name(), name);
        const auto swatches = sheet->findChildren<AccountSwatch *>();
        QCOMPARE(swatches.size(), 7);
        for (AccountSwatch *swatch : swatches)
            QCOMPARE(swatch->isSelected(), swatch->color() == offered);
        sheet->reject();
    }

    // The saved token is never shown: the field starts empty and masked, and Save is enabled at
    // once because an empty token keeps the saved one.
    void editPreparesTheAccount()
    {
        SettingsFixture fixture({ account(u"A"_qs, u"Work"_qs, AccountColor::teal) });
        AccountSheet sheet(*fixture.store, AccountSheet::Mode::edit(fixture.store->accounts().first()), {});
        QCOMPARE(sheet.name(), u"Work"_qs);
        QCOMPARE(sheet.color(), AccountColor::teal);
        QCOMPARE(sheet.findChild<QLineEdit *>(u"tokenField"_qs)->text(), QString());
        QCOMPARE(sheet.findChild<QLineEdit *>(u"tokenField"_qs)->echoMode(), QLineEdit::Password);
        QCOMPARE(sheet.findChild<QPushButton *>(u"saveButton"_qs)->text(), u"Save"_qs);
        QVERIFY(sheet.findChild<QPushButton *>(u"saveButton"_qs)->isEnabled());
    }

    // Whitespace alone counts as blank. Adding needs a name and a token; editing needs only a
    // name.
    void canSave_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("add, both given") << false << u"Work"_qs << u"abc"_qs << true;
        QTest::newRow("add, blank name") << false << u" \t "_qs << u"abc"_qs << false;
        QTest::newRow("add, empty token") << false << u"Work"_qs << QString() << false;
        QTest::newRow("add, blank token") << false << u"Work"_qs << u" \t "_qs << false;
        QTest::newRow("edit, empty token") << true << u"Work"_qs << QString() << true;
        QTest::newRow("edit, blank name") << true << u"  "_qs << u"abc"_qs << false;
    }

    void canSave()
    {
        QFETCH(bool, editing);
        QFETCH(QString, name);
        QFETCH(QString, token);
        QFETCH(bool, enabled);
        SettingsFixture fixture({ account(u"A"_qs, u"Work"_qs) });
        const auto mode
            = editing ? AccountSheet::Mode::edit(fixture.store->accounts().first()) : AccountSheet::Mode::add();
        AccountSheet sheet(*fixture.store, mode, {});
        sheet.findChild<QLineEdit *>(u"nameField"_qs)->setText(name);
        sheet.findChild<QLineEdit *>(u"tokenField"_qs)->setText(token);
        QCOMPARE(sheet.findChild<QPushButton *>(u"saveButton"_qs)->isEnabled(), enabled);
        // With true as its last argument, the static check answers false for every row, whatever
        // the fields hold.
        QCOMPARE(AccountSheet::canSave(mode, name, token, true), false);
    }

    // The 200 ms latency keeps the save in flight long enough to see the progress shown and Save
    // disabled before the refusal arrives.
    void invalidTokenShowsTheErrorAndStoresNothing()
    {
        SettingsFixture fixture;
        QWidget window;
        auto *section = new PloiAccountsSection(*fixture.store, {}, &window);
        window.show();
        AccountSheet *sheet = openAdd(*section);
        sheet->findChild<QLineEdit *>(u"tokenField"_qs)->setText(u"wrong-token"_qs);
        fixture.ploi.setLatency(200);
        sheet->findChild<QPushButton *>(u"saveButton"_qs)->click();
        QVERIFY(sheet->isSaving());
        QVERIFY(sheet->findChild<QWidget *>(u"savingProgress"_qs)->isVisible());
        QVERIFY(!sheet->findChild<QPushButton *>(u"saveButton"_qs)->isEnabled());

        auto *error = sheet->findChild<QLabel *>(u"errorLabel"_qs);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"Ploi rejected the API token. Check it in Settings."_qs);
        QCOMPARE(error->palette().color(QPalette::WindowText), PanelColors(sheet->palette()).red());
        // After the refusal the sheet stays open with the token as typed, and neither the store
        // nor the defaults hold an account.
        QVERIFY(!sheet->isSaving());
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->findChild<QLineEdit *>(u"tokenField"_qs)->text(), u"wrong-token"_qs);
        QVERIFY(sheet->findChild<QPushButton *>(u"saveButton"_qs)->isEnabled());
        QVERIFY(fixture.store->accounts().isEmpty());
        QVERIFY(!fixture.defaults->object(ServerStore::accountsKey()));
        saveScreenshot(sheet, u"account-sheet-error.png"_qs);
    }

    void aTokenWithALineBreakIsRefusedBeforeItIsSent_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("add") << false;
        QTest::newRow("edit") << true;
    }

    // A token with a line break inside must fail before any request: Ploi's request count stays 0,
    // and when editing, the saved token is unchanged.
    void aTokenWithALineBreakIsRefusedBeforeItIsSent()
    {
        QFETCH(bool, editing);
        SettingsFixture fixture(editing ? QList { account(u"A"_qs, u"Work"_qs) } : QList<PloiAccount> {});
        QWidget window;
        auto *section = new PloiAccountsSection(*fixture.store, {}, &window);
        window.show();
        section->openSheet(
            editing ? AccountSheet::Mode::edit(fixture.store->accounts().first()) : AccountSheet::Mode::add());
        AccountSheet *sheet = section->sheet();
        // Pasted across two lines: the line break inside would start a request header of its own.
        const QString pasted = SettingsFixture::tokenOf(u"A"_qs) + u"\nX-Injected: 1\n"_qs;
        sheet->findChild<QLineEdit *>(u"tokenField"_qs)->setText(pasted);
        sheet->findChild<QPushButton *>(u"saveButton"_qs)->click();

        auto *error = sheet->findChild<QLabel *>(u"errorLabel"_qs);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), ApiToken::unsendableError().userMessage());
        QVERIFY(sheet->isVisible());
        QCOMPARE(fixture.ploi.requestCount(), 0);
        QCOMPARE(fixture.store->accounts().size(), editing ? 1 : 0);
        if (editing)
            QCOMPARE(test::await(fixture.tokens->token(u"A"_qs)), std::optional(SettingsFixture::tokenOf(u"A"_qs)));
        else
            saveScreenshot(sheet, u"account-sheet-token-line-break.png"_qs);
    }

    // Uses the session's real secret store under this run's service name, hence the longer wait
    // for the sheet to close.
    void validTokenGoesToTheSecretStoreOnly()
    {
        SettingsFixture fixture({}, std::make_unique<KeychainTokenStore>(Keychain(m_service)));
        fixture.accept(u"good-token"_qs, { SettingsFixture::server(1, u"web"_qs) });
        QWidget window;
        auto *section = new PloiAccountsSection(*fixture.store, {}, &window);
        window.show();
        QPointer<AccountSheet> sheet = openAdd(*section);
        sheet->findChild<QLineEdit *>(u"nameField"_qs)->setText(u" Agency "_qs);
        // Leading and trailing whitespace, the final line break included, is trimmed: "
        // good-token\n" is saved as "good-token", while a break inside a token is refused.
        sheet->findChild<QLineEdit *>(u"tokenField"_qs)->setText(u" good-token\n"_qs);
        sheet->findChild<AccountSwatch *>(u"swatch-green"_qs)->click();
        sheet->findChild<QPushButton *>(u"saveButton"_qs)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 15000);

        QCOMPARE(fixture.store->accounts().size(), 1);
        const PloiAccount added = fixture.store->accounts().first();
        QCOMPARE(added.name, u"Agency"_qs);
        QCOMPARE(added.color, AccountColor::green);
        QCOMPARE(test::await(fixture.tokens->token(added.id)), std::optional(u"good-token"_qs));
        // After syncing, the settings file is read whole to check that the token's text is nowhere
        // in it.
        QVERIFY(fixture.defaults->sync());
        QFile settingsFile(fixture.defaults->filePath());
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QVERIFY(!settingsFile.readAll().contains("good-token"));
        QTRY_VERIFY(row(*section, added.id));
        // Deletes the token again so no secret outlives the run.
        test::await(fixture.tokens->setToken(std::nullopt, added.id));
    }

    // Name and colour change, the token stays, and as nothing new is sent to check, Ploi gets no
    // request.
    void editWithEmptyTokenKeepsTheSavedOne()
    {
        SettingsFixture fixture({ account(u"A"_qs, u"Work"_qs) });
        QWidget window;
        auto *section = new PloiAccountsSection(*fixture.store, {}, &window);
        window.show();
        section->openSheet(AccountSheet::Mode::edit(fixture.store->accounts().first()));
        QPointer<AccountSheet> sheet = section->sheet();
        sheet->findChild<QLineEdit *>(u"nameField"_qs)->setText(u"Renamed"_qs);
        sheet->findChild<AccountSwatch *>(u"swatch-orange"_qs)->click();
        sheet->findChild<QPushButton *>(u"saveButton"_qs)->click();
        QTRY_VERIFY(!sheet);
        QCOMPARE(fixture.store->accounts().first(), account(u"A"_qs, u"Renamed"_qs, AccountColor::orange));
        QCOMPARE(test::await(fixture.tokens->token(u"A"_qs)), std::optional(SettingsFixture::tokenOf(u"A"_qs)));
        QCOMPARE(fixture.ploi.requestCount(), 0); // nothing to check with Ploi
    }

    // Cancelling closes the sheet but not the save: with a 300 ms latency the store still adds the
    // account, named "Ploi" as the sheet prefilled.
    void cancelDuringSaveLetsTheStoreFinish()
    {
        SettingsFixture fixture;
        fixture.accept(u"good-token"_qs, {});
        fixture.ploi.setLatency(300);
        QWidget window;
        auto *section = new PloiAccountsSection(*fixture.store, {}, &window);
        window.show();
        QPointer<AccountSheet> sheet = openAdd(*section);
        sheet->findChild<QLineEdit *>(u"tokenField"_qs)->setText(u"good-token"_qs);
        sheet->findChild<QPushButton *>(u"saveButton"_qs)->click();
        QVERIFY(sheet->findChild<QPushButton *>(u"cancelButton"_qs)->isEnabled());
        sheet->findChild<QPushButton *>(u"cancelButton"_qs)->click();
        QTRY_VERIFY(!sheet);
        QTRY_COMPARE_WITH_TIMEOUT(fixture.store->accounts().size(), 1, 10000);
        QCOMPARE(fixture.store->accounts().first().name, u"Ploi"_qs);
        // The store's last step starts the loop; the job then finds no sheet to close.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.store->autoRefresh(), 10000);
        QTest::qWait(50);
    }

    void removal_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Remove") << true;
    }

    // While the alert is up the section reports a removal in progress; either button ends it.
    void removal()
    {
        QFETCH(bool, confirm);
        SettingsFixture fixture({ account(u"A"_qs, u"Work"_qs), account(u"B"_qs, u"Side"_qs) });
        QWidget window;
        auto *section = new PloiAccountsSection(*fixture.store, {}, &window);
        window.show();
        // Asks about A, the first account; B is expected to stay last in the store either way.
        section->confirmRemoval(fixture.store->accounts().first());
        QVERIFY(section->removing());
        QMessageBox *alert = removalAlert();
        QVERIFY(alert);
        QCOMPARE(alert->text(), u"Remove Work?"_qs);
        QCOMPARE(alert->informativeText(),
            u"Vantry deletes the account's API token from your keyring and stops "
            "showing its servers. Nothing changes in Ploi."_qs);
        auto *removeButton = alert->findChild<QPushButton *>(u"confirmButton"_qs);
        QCOMPARE(removeButton->text(), u"Remove"_qs);
        QCOMPARE(alert->buttonRole(removeButton), QMessageBox::DestructiveRole);
        QCOMPARE(alert->findChild<QPushButton *>(u"cancelButton"_qs)->text(), u"Cancel"_qs);
        alert->findChild<QPushButton *>(confirm ? u"confirmButton"_qs : u"cancelButton"_qs)->click();
        QVERIFY(!section->removing());

        if (confirm) {
            QTRY_COMPARE(fixture.store->accounts().size(), 1);
            // Confirming removes both the account and its token from the token store.
            QCOMPARE(test::await(fixture.tokens->token(u"A"_qs)), std::nullopt);
            QTRY_VERIFY(!row(*section, u"A"_qs));
        } else {
            // Cancelling must remove nothing: the wait gives a stray removal time to show before
            // the counts are checked.
            QTest::qWait(50);
            QCOMPARE(fixture.store->accounts().size(), 2);
            QCOMPARE(test::await(fixture.tokens->token(u"A"_qs)), std::optional(SettingsFixture::tokenOf(u"A"_qs)));
            QVERIFY(row(*section, u"A"_qs));
        }
        QCOMPARE(fixture.store->accounts().last().id, u"B"_qs);
    }

    // What keeps the list from changing is said above it: a removal that could not be saved, or saved accounts that
    // could not be read.
    void problemsAreShownAboveTheList()
    {
        // A directory in place of the settings file makes every save fail, and the removal is then
        // undone: the account, its row and its token all stay.
        SettingsFixture fixture({ account(u"A"_qs, u"Work"_qs) });
        QWidget window;
        auto *section = new PloiAccountsSection(*fixture.store, {}, &window);
        window.show();
        auto *problem = section->findChild<QLabel *>(u"accountsProblem"_qs);
        QVERIFY(problem && !problem->isVisible());
        const QString file = fixture.defaults->filePath();
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file)); // a folder where the file should be: no save can replace it

        section->confirmRemoval(fixture.store->accounts().first());
        removalAlert()->findChild<QPushButton *>(u"confirmButton"_qs)->click();
        QTRY_VERIFY(problem->isVisible());
        QVERIFY2(problem->text().startsWith(u"Vantry could not save its settings: "_qs), qPrintable(problem->text()));
        QCOMPARE(fixture.store->accounts().size(), 1);
        QVERIFY(row(*section, u"A"_qs));
        QCOMPARE(test::await(fixture.tokens->token(u"A"_qs)), std::optional(SettingsFixture::tokenOf(u"A"_qs)));
        QVERIFY(QDir(file).removeRecursively());

        // Truncated JSON under the accounts key: a new store over the same token store and
        // defaults cannot read it, and its section says so.
        fixture.defaults->set(ServerStore::accountsKey(), QByteArray("[{\"id\":"));
        fixture.defaults->sync();
        ServerStore damaged(fixture.tokens.get(), fixture.defaults.get(), fixture.store->makeService(), 120);
        PloiAccountsSection fresh(damaged, {});
        fresh.resize(460, 200);
        fresh.show();
        auto *note = fresh.findChild<QLabel *>(u"accountsProblem"_qs);
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().startsWith(u"Vantry could not read its saved accounts. A copy of its settings was kept in "_qs),
            qPrintable(note->text()));
        saveScreenshot(&fresh, u"settings-accounts-unreadable.png"_qs);
    }

    // One account answered with a server and a site, the other refused, so the screenshot shows a
    // normal and an error status line.
    void generalTabScreenshot()
    {
        SettingsFixture fixture(
            { account(u"A"_qs, u"Personal"_qs), account(u"B"_qs, u"Acme Agency"_qs, AccountColor::purple) });
        fixture.accept(SettingsFixture::tokenOf(u"A"_qs), { SettingsFixture::server(1, u"web"_qs) },
            { { 1, QJsonArray { SettingsFixture::site(10, 1, u"example.com"_qs) } } });
        fixture.refuse(SettingsFixture::tokenOf(u"B"_qs));
        test::await(fixture.store->refresh());
        GeneralSettings settings(*fixture.store, *fixture.defaults, {});
        settings.resize(500, 480);
        settings.show();
        QTest::qWait(20);
        saveScreenshot(&settings, u"settings-general.png"_qs);
    }
};

QTEST_MAIN(AccountSettingsTest)
#include "AccountSettingsTest.moc"
