/*
 * Checks the panel's small building blocks one at a time: font scaling, clamped excerpt lines, the
 * status dot, empty states, footer rows, account chips and badges, the PHP badge, site and
 * favourite subtitles, and the notice line. Most tests are data-driven, with a `_data` slot
 * filling rows that the matching slot fetches and checks. Subtitles are computed against one fixed
 * moment so that relative deploy times stay stable. The notice tests measure the auto-dismiss wait
 * with real timers and judge timing by when the dismissal arrived, so a slow machine does not fail
 * them.
 */
#include "app/panel/AccountBadge.h"
#include "app/panel/AccountChips.h"
#include "app/panel/ClampedText.h"
#include "app/panel/EmptyStateView.h"
#include "app/panel/FavoriteTile.h"
#include "app/panel/FooterRow.h"
#include "app/panel/MenuFont.h"
#include "app/panel/NoticeView.h"
#include "app/panel/PHPBadge.h"
#include "app/panel/SiteRow.h"
#include "app/panel/StatusDot.h"
#include "platform/PanelColors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vantry;
using namespace std::chrono_literals;
using Notice = ServerStore::Notice;

// Registering these types lets QTest data columns and QFETCH carry them.
Q_DECLARE_METATYPE(vantry::Health)
Q_DECLARE_METATYPE(vantry::Site)

namespace {

// A fixed "now" keeps relative texts such as "yesterday" or "2 minutes ago" independent of when
// the test runs.
const QDateTime now(QDate(2026, 3, 18), QTime(14, 30));

// Builds one site whose only varying parts are its status, last deploy and whether it has a
// repository.
Site site(SiteStatus status, std::optional<QDateTime> lastDeploy, bool repository)
{
    return Site { .id = 7,
        .serverID = 1,
        .domain = u"shop.example.com"_qs,
        .status = status,
        .lastDeployAt = lastDeploy,
        .hasRepository = repository };
}

} // namespace

class PanelBlocksTest : public QObject
{
    Q_OBJECT

private slots:
    // Design sizes scale with the desktop's default font, given in pixels or in points (at 96 DPI here).
    void menuFontSizes_data()
    {
        // The rows fit a scale of design size × desktop pixel size / 13, rounded. For example, 14
        // × 12 / 13 ≈ 12.9 gives 13, and 11 × 20 / 13 ≈ 16.9 gives 17.
        QTest::addColumn<QFont>("desktopFont");
        QTest::addColumn<qreal>("designSize");
        QTest::addColumn<int>("pixels");
        QFont thirteen, twelve, twenty, tenPoints;
        thirteen.setPixelSize(13);
        twelve.setPixelSize(12);
        twenty.setPixelSize(20);
        // Ten points at 96 DPI is about 13.3 px, so a design size of 14 still rounds to 14.
        tenPoints.setPointSizeF(10);
        QTest::newRow("design's own desktop") << thirteen << 14.0 << 14;
        QTest::newRow("smaller desktop font") << twelve << 14.0 << 13;
        QTest::newRow("larger desktop font") << twenty << 11.0 << 17;
        QTest::newRow("points at 96 DPI") << tenPoints << 14.0 << 14;
    }

    void menuFontSizes()
    {
        QFETCH(QFont, desktopFont);
        QFETCH(qreal, designSize);
        QFETCH(int, pixels);
        QCOMPARE(MenuFont::pixelSize(designSize, desktopFont), pixels);
    }

    // Excerpt lines on 20 columns of the monospaced font: breaks fall between words, two lines at most.
    void clampedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second"); // the second line, or its start when it is cut
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << u"short line"_qs << u"short line"_qs << QString() << false;
        QTest::newRow("two lines") << u"Column already exists"_qs << u"Column already"_qs << u"exists"_qs << false;
        QTest::newRow("more than two") << u"Column already exists: 1060 Duplicate column"_qs << u"Column already"_qs
                                       << u"exists: 1060"_qs << true;
        QTest::newRow("indent kept") << u"    at Connection.php"_qs << u"    at"_qs << u"Connection.php"_qs << false;
        QTest::newRow("one word wider than the line") << u"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ"_qs
                                                      << u"abcdefghijklmnopqrst"_qs << u"uvwxyz"_qs << true;
    }

    void clampedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, cut);
        const QFont mono = MenuFont::monospaced(11);
        // In a monospaced font, twenty advances of 'x', rounded up, give a line exactly 20 columns
        // wide.
        const int width = qCeil(QFontMetricsF(mono).horizontalAdvance(u'x') * 20);
        const QStringList lines = ClampedText::wrap(text, mono, width, 2);
        // An empty `second` stands for a text that fits on one line.
        QCOMPARE(lines.size(), second.isEmpty() ? 1 : 2);
        QCOMPARE(lines.first(), first);
        if (second.isEmpty())
            return;
        // A cut second line only has to start with the expected words, because the ellipsis and
        // the exact break point may vary.
        QVERIFY2(lines.last().startsWith(second), qPrintable(lines.last()));
        // U+2026 is the ellipsis. It marks a second line that was cut because the text needed more
        // than two lines.
        QCOMPARE(lines.last().endsWith(u'\u2026'), cut);
        if (!cut)
            QCOMPARE(lines.last(), second);
    }

    void clampedTextMeasuresAnew_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a longer text") << u"text"_qs;
        QTest::newRow("its own font") << u"font"_qs;
        QTest::newRow("its parent's font") << u"parent font"_qs;
    }

    // Its measures are kept between layout passes, but never past a change of text or font.
    void clampedTextMeasuresAnew()
    {
        QFETCH(QString, change);
        QWidget parent;
        QFont font = MenuFont::body();
        parent.setFont(font);
        const QString words = u"one two three four five six seven eight nine ten"_qs;
        auto *text = new ClampedText(words, ClampedText::unlimited, &parent);
        // The width is 60% of the whole sentence, so the text wraps onto at least two lines.
        const int width = qCeil(QFontMetricsF(font).horizontalAdvance(words) * 0.6);
        // `lineBefore` takes the size hint's height, which the test treats as one line's height.
        // It is only checked after a font change, since new text leaves the line height unchanged.
        const int before = text->heightForWidth(width);
        const int lineBefore = text->sizeHint().height();
        // A second call at the same width must return the kept measure unchanged.
        QCOMPARE(text->heightForWidth(width), before);
        if (change == u"text") {
            text->setText(words + u' ' + words + u' ' + words);
        } else {
            // pixelSize() is -1 for a font sized in points, so 28 px is used then; otherwise the
            // pixel size is doubled.
            font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 2 : 28);
            if (change == u"font")
                text->setFont(font);
            else
                parent.setFont(font);
        }
        // The height must grow, which proves the kept measure was thrown away after the change.
        QVERIFY2(text->heightForWidth(width) > before,
            qPrintable(u"%1 high after the change, %2 before"_qs.arg(text->heightForWidth(width)).arg(before)));
        if (change != u"text")
            QVERIFY2(text->sizeHint().height() > lineBefore,
                qPrintable(
                    u"a line %1 high after the change, %2 before"_qs.arg(text->sizeHint().height()).arg(lineBefore)));
    }

    void statusDot_data()
    {
        QTest::addColumn<Health>("health");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("fill");
        const PanelColors colors(QApplication::palette());
        QTest::newRow("healthy") << Health::healthy << u"Healthy"_qs << colors.green();
        QTest::newRow("busy") << Health::busy << u"In progress"_qs << colors.orange();
        QTest::newRow("failing") << Health::failing << u"Failing"_qs << colors.red();
    }

    void statusDot()
    {
        QFETCH(Health, health);
        QFETCH(QString, label);
        QFETCH(QColor, fill);
        StatusDot dot(health, 8);
        // The dot takes the requested diameter as both its width and its height.
        QCOMPARE(dot.size(), QSize(8, 8));
        QCOMPARE(dot.accessibleName(), label);
        const QImage image = dot.grab().toImage();
        // The centre pixel must be exactly the health's colour from the palette-derived panel
        // colours.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).rgb(), fill.rgb());
        // A circle: the corners keep the background.
        QVERIFY(image.pixelColor(0, 0).rgb() != fill.rgb());
    }

    void emptyStateButton_data()
    {
        QTest::addColumn<bool>("hasTitle");
        QTest::addColumn<bool>("hasAction");
        QTest::newRow("both") << true << true;
        QTest::newRow("title only") << true << false;
        QTest::newRow("action only") << false << true;
    }

    void emptyStateButton()
    {
        QFETCH(bool, hasTitle);
        QFETCH(bool, hasAction);
        int runs = 0;
        // The button title is passed only when `hasTitle` is set, and a callback only when
        // `hasAction` is set. Otherwise an empty std::function is passed.
        EmptyStateView view(u"key"_qs, u"Title"_qs, u"Message"_qs,
            hasTitle ? std::optional<QString>(u"Go"_qs) : std::nullopt,
            hasAction ? std::function<void()>([&runs] { ++runs; }) : std::function<void()>());
        // A button exists only when both a title and an action are given. It must also be an
        // actual QPushButton child.
        QCOMPARE(view.button() != nullptr, hasTitle && hasAction);
        QCOMPARE(view.findChild<QPushButton *>() != nullptr, hasTitle && hasAction);
        if (view.button()) {
            QTest::mouseClick(view.button(), Qt::LeftButton);
            QCOMPARE(runs, 1);
        }
    }

    void footerRowHoverAndClick()
    {
        int runs = 0;
        // The shortcut and symbol name are passed but not checked here. Only hover and click are
        // tested.
        FooterRow row(u"Quit Vantry"_qs, u"power"_qs, u"Ctrl+Q"_qs, [&runs] { ++runs; });
        row.resize(380, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // The selection's colour: the accent, deepened where its text needs it.
        const QColor selection = PanelColors(row.palette()).selection();
        const QPoint inside(row.width() / 2, row.height() / 2);
        // A Leave event is sent first so the check starts from an unhovered row, even if the real
        // pointer happens to sit over it.
        QEvent start(QEvent::Leave); // the pointer may rest where the row was shown
        QApplication::sendEvent(&row, &start);
        QVERIFY(row.grab().toImage().pixelColor(inside).rgb() != selection.rgb());

        // The enter event carries the same point as local and scene position, plus its global
        // position.
        QEnterEvent enter { QPointF(inside), QPointF(inside), QPointF(row.mapToGlobal(inside)) };
        QApplication::sendEvent(&row, &enter);
        QVERIFY(row.isHovered());
        // While hovered, the row's middle is painted in the selection colour.
        QCOMPARE(row.grab().toImage().pixelColor(inside).rgb(), selection.rgb());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&row, &leave);
        QVERIFY(!row.isHovered());

        // The empty space between title and shortcut takes the click too.
        QTest::mouseClick(&row, Qt::LeftButton, {}, inside);
        QCOMPARE(runs, 1);
    }

    void accountChips()
    {
        const QList<PloiAccount> accounts { { u"A"_qs, u"  Work"_qs, AccountColor::green },
            { u"B"_qs, u"Home"_qs, AccountColor::pink } };
        // The outer optional records whether the callback ran at all. The inner nullopt is what
        // "All accounts" reports.
        std::optional<std::optional<QString>> chosen;
        AccountChips chips(accounts, u"B"_qs, [&chosen](std::optional<QString> id) { chosen = id; });
        const QList<AccountChip *> list = chips.chips();
        // Three chips: "All accounts" first, then one per account in list order. Account "B" is
        // therefore index 2.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0]->text(), u"All accounts"_qs);
        QCOMPARE(list[1]->text(), u"  Work"_qs); // names are shown as stored
        QCOMPARE(list[0]->isSelected(), false);
        QCOMPARE(list[1]->isSelected(), false);
        QCOMPARE(list[2]->isSelected(), true);

        QTest::mouseClick(list[0], Qt::LeftButton);
        QVERIFY(chosen.has_value());
        QCOMPARE(*chosen, std::nullopt);
        QTest::mouseClick(list[1], Qt::LeftButton);
        QCOMPARE(*chosen, std::optional<QString>(u"A"_qs));

        // An id matching no account selects no chip at all, not even "All accounts".
        AccountChips unknown(accounts, u"gone"_qs, [](std::optional<QString>) {});
        for (AccountChip *chip : unknown.chips())
            QVERIFY(!chip->isSelected());
    }

    void accountBadge()
    {
        AccountBadge badge(PloiAccount { u"A"_qs, u"  Agency"_qs, AccountColor::teal });
        QCOMPARE(badge.text(), u"  Agency"_qs);
        // The tooltip prefixes the stored name verbatim, leading spaces included.
        QCOMPARE(badge.toolTip(), u"Ploi account   Agency"_qs);
        // The account's colour, as deep as it must be to read on its own tint.
        const PanelColors colors(badge.palette());
        // The foreground keeps the teal's hue within 6 degrees and is never brighter than it. It
        // may only deepen to meet the contrast threshold against the tinted ground.
        QVERIFY(qAbs(badge.foreground().hsvHue() - colors.teal().hsvHue()) <= 6);
        QVERIFY(badge.foreground().value() <= colors.teal().value());
        QVERIFY(PanelColors::contrastRatio(badge.foreground(), colors.groundUnder(badge.fill()))
            >= PanelColors::textContrast);
    }

    // The PHP badge's text is a secondary shade, light on a dark panel, and reads on the badge's fill.
    void phpBadgeOnADarkPanel()
    {
        QWidget panel;
        QPalette dark = panel.palette();
        // A dark window colour with light text forces the badge's dark-panel branch.
        dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
        dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
        panel.setPalette(dark);
        PHPBadge badge(u"8.4"_qs, &panel);
        const PanelColors colors(dark);
        // The text must sit between the secondary and primary shades in lightness.
        QVERIFY(badge.foreground().lightness() >= colors.secondary().lightness());
        QVERIFY(badge.foreground().lightness() < colors.primary().lightness());
        QVERIFY(PanelColors::contrastRatio(badge.foreground(), colors.groundUnder(badge.fill()))
            >= PanelColors::textContrast);
        // The foreground is also applied to the badge's palette, so its painted text uses it.
        QCOMPARE(badge.palette().color(QPalette::WindowText), badge.foreground());
    }

    void siteSubtitle_data()
    {
        QTest::addColumn<Site>("site");
        QTest::addColumn<QString>("expected");
        QTest::newRow("deployed, no repository")
            << site(SiteStatus::active, now.addDays(-1), false) << u"Active \u00B7 deployed yesterday"_qs;
        QTest::newRow("no repository, never deployed")
            << site(SiteStatus::active, std::nullopt, false) << u"Active \u00B7 no repository"_qs;
        // With a repository and no deploy, only the status shows.
        QTest::newRow("repository, never deployed") << site(SiteStatus::active, std::nullopt, true) << u"Active"_qs;
    }

    void siteSubtitle()
    {
        QFETCH(Site, site);
        QFETCH(QString, expected);
        QCOMPARE(SiteRow::subtitle(site, now), expected);
    }

    void favoriteSubtitle_data()
    {
        QTest::addColumn<Site>("site");
        QTest::addColumn<QString>("expected");
        QTest::newRow("active with a deploy")
            << site(SiteStatus::active, now.addSecs(-120), true) << u"web-1 \u00B7 deployed 2 minutes ago"_qs;
        QTest::newRow("active, never deployed")
            << site(SiteStatus::active, std::nullopt, true) << u"web-1 \u00B7 Active"_qs;
        // A failed deploy shows its status even though a deploy time is known.
        QTest::newRow("failed with a deploy") << site(SiteStatus::deployFailed, now.addSecs(-120), true)
                                              << u"web-1 \u00B7 "_qs + SiteStatus(SiteStatus::deployFailed).title();
    }

    void favoriteSubtitle()
    {
        QFETCH(Site, site);
        QFETCH(QString, expected);
        // The server carries only the id and name that the subtitle needs.
        const ServerStore::Favorite favorite { site, Server { .id = 1, .name = u"web-1"_qs } };
        QCOMPARE(FavoriteTile::subtitle(favorite, now), expected);
    }

    void noticeLooksFollowKind()
    {
        NoticeView view(Notice { Notice::Kind::success, u"Deploying shop"_qs }, [] {});
        // The symbol names follow the notice's kind, and setNotice swaps both the symbol and the
        // text.
        QCOMPARE(view.symbol(), u"checkmark.circle.fill"_qs);
        QCOMPARE(view.text(), u"Deploying shop"_qs);
        view.setNotice(Notice { Notice::Kind::failure, u"Forbidden"_qs });
        QCOMPARE(view.symbol(), u"xmark.octagon.fill"_qs);
        QCOMPARE(view.text(), u"Forbidden"_qs);
    }

    void noticeDismissButton()
    {
        int dismissed = 0;
        NoticeView view(Notice { Notice::Kind::success, u"Done"_qs }, [&dismissed] { ++dismissed; });
        // The dismiss button is found by its object name, so renaming it breaks this lookup.
        auto *button = view.findChild<QAbstractButton *>(u"dismissNoticeButton"_qs);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), u"Dismiss"_qs);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(dismissed, 1);
    }

    void noticeAutoDismiss()
    {
        int dismissed = 0;
        NoticeView view(
            Notice { Notice::Kind::success, u"First"_qs }, [&dismissed] { ++dismissed; }, 400ms);
        view.show();
        // After 200 ms, the same notice arrives again.
        QTest::qWait(200);
        // An equal notice keeps the first deadline.
        view.setNotice(Notice { Notice::Kind::success, u"First"_qs });
        // At about 500 ms the original 400 ms deadline has passed. A restarted wait would not end
        // until about 600 ms, so `dismissed` would still be 0.
        QTest::qWait(300);
        QCOMPARE(dismissed, 1);

        // A different notice gets its own full wait from its arrival. Judged by when the dismissal came, so that a
        // busy machine, which may stretch any wait of the test's own, cannot fail it.
        dismissed = 0;
        QElapsedTimer clock;
        qint64 dismissedAt = -1;
        // The callback records its arrival time on the same clock, so the verdict does not depend
        // on the test's own waits.
        NoticeView second(
            Notice { Notice::Kind::success, u"One"_qs },
            [&] {
                ++dismissed;
                dismissedAt = clock.elapsed();
            },
            400ms);
        clock.start();
        second.show();
        QTest::qWait(250);
        const qint64 changedAt = clock.elapsed();
        second.setNotice(Notice { Notice::Kind::failure, u"Two"_qs });
        // A generous 10 s timeout allows for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(dismissed, 1, 10000);
        // If the first notice was dismissed before the change, and the change came after its 400
        // ms had run out, the test cannot judge the restart. It is skipped rather than failed.
        if (dismissedAt < changedAt && changedAt >= 400)
            QSKIP("The first notice's wait ran out before the test could change it: too busy a machine to tell.");
        // Its timer is precise: it never fires early.
        QVERIFY2(dismissedAt >= changedAt + 395,
            qPrintable(u"changed at %1 ms, dismissed at %2 ms"_qs.arg(changedAt).arg(dismissedAt)));
    }

    // The wait counts only while the line can be seen: a notice that arrives or stays while the panel is closed
    // is still there when the panel opens.
    void noticeWaitsWhileOutOfView()
    {
        int dismissed = 0;
        QWidget panel;
        // The view is a child of `panel`, which deletes it.
        auto *view = new NoticeView(
            Notice { Notice::Kind::failure, u"Forbidden"_qs }, [&dismissed] { ++dismissed; }, 6000ms, &panel);
        // While the panel is hidden the wait does not run, and it still holds the full 6000 ms.
        QVERIFY(!view->isWaiting());
        QCOMPARE(view->remainingWait(), 6000ms);

        panel.show();
        QVERIFY(view->isWaiting());
        panel.hide();
        QVERIFY(!view->isWaiting());
        const std::chrono::milliseconds left = view->remainingWait();
        // Hiding pauses the wait with whatever time is left.
        QVERIFY(left > 0ms && left <= 6000ms);
        panel.show();
        QVERIFY(view->isWaiting());
        QVERIFY(view->remainingWait() <= left); // resumed, not restarted

        // Another notice while hidden gets its full wait, from when it can be seen.
        panel.hide();
        view->setNotice(Notice { Notice::Kind::success, u"Done"_qs });
        QVERIFY(!view->isWaiting());
        // A new notice that arrives while hidden resets the wait to the full duration, not yet
        // running.
        QCOMPARE(view->remainingWait(), 6000ms);
        QCOMPARE(dismissed, 0);
    }

    void noticeWaitEndsWithTheLine()
    {
        int dismissed = 0;
        auto *view = new NoticeView(
            Notice { Notice::Kind::success, u"Bye"_qs }, [&dismissed] { ++dismissed; }, 100ms);
        // The view is deleted while its 100 ms wait is running.
        view->show();
        delete view;
        QTest::qWait(250);
        // After 250 ms, well past the wait, the callback must not have run from the destroyed
        // view.
        QCOMPARE(dismissed, 0);
    }
};

QTEST_MAIN(PanelBlocksTest)
#include "PanelBlocksTest.moc"
