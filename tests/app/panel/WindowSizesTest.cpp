#include "PanelTestHelpers.h"
#include "WindowLooks.h"

#include "app/panel/ClampedText.h"
#include "app/panel/DeploysWindow.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/WindowSize.h"
#include "app/shell/AccountSheet.h"
#include "app/shell/GeneralSettings.h"
#include "app/shell/PloiAccountsSection.h"
#include "platform/SymbolIcon.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTest>

#include <cstdlib>

using namespace vantry;
using namespace vantry::panelTest;

namespace {

QString named(const QWidget *widget, const QString &text)
{
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    return name + u" \u201C"_qs + QString(text).remove(QRegularExpression(u"<[^>]*>"_qs)) + u"\u201D"_qs;
}

// Whether a line edit's text, or its placeholder while empty, fits where the field draws it.
bool fieldFits(const QLineEdit *field, const QString &text)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth
        = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    // QLineEdit keeps two pixels on each side of its text.
    return field->fontMetrics().horizontalAdvance(text) <= contents.width() - 4;
}

// The texts of `window` that do not show whole: narrower or lower than they need, elided (unless `elisionCuts` is
// false: a line made to give way where room is short), or clipped by a parent.
QStringList cutTexts(QWidget *window, bool elisionCuts = true)
{
    QStringList cut;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        bool whole = true;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            if (label->wordWrap())
                whole = label->height() >= label->heightForWidth(label->width());
            else
                whole = label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height();
        } else if (auto *elided = qobject_cast<ElidedLabel *>(widget)) {
            text = elided->text();
            whole = (!elisionCuts || !elided->isElided()) && elided->height() >= elided->sizeHint().height();
        } else if (auto *clamped = qobject_cast<ClampedText *>(widget)) {
            text = clamped->text();
            whole = clamped->lines().join(QString()).remove(u' ') == QString(text).remove(u' ')
                && clamped->height() >= clamped->heightForWidth(clamped->width());
        } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            text = field->text().isEmpty() ? field->placeholderText() : field->text();
            whole = fieldFits(field, text);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            text = button->text();
            // A text button's own width keeps its padding; other buttons need their style's.
            whole = button->width() >= button->sizeHint().width();
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            text = combo->currentText();
            whole = combo->width() >= combo->sizeHint().width();
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                text += bar->tabText(i) + u' ';
            whole = bar->width() >= bar->sizeHint().width();
        }
        if (text.trimmed().isEmpty())
            continue;
        if (!whole)
            cut << named(widget, text) + u" in "_qs + QString::number(widget->width()) + u"×"_qs
                    + QString::number(widget->height()) + u" (wants "_qs + QString::number(widget->sizeHint().width())
                    + u"×"_qs + QString::number(widget->sizeHint().height()) + u')';
        else if (!wholeOnScreen(widget, window))
            cut << named(widget, text) + u" clipped"_qs;
    }
    return cut;
}

// The design's size grown by the factor the panel's width grows by with the desktop font.
QSize grownAsThePanel(const QSize &design)
{
    const double factor = MenuContentView::panelWidth() / 380.0;
    return QSize(qRound(design.width() * factor), qRound(design.height() * factor));
}

struct SizeCheck
{
    QString problem; // empty when the size is right
    bool fullWidth = false;
    bool fullHeight = false;
};

// Whether `size` is `design` grown as the panel is (within rounding), or as much of it as the work area leaves
// room for beside the window's frame.
SizeCheck checkSize(const QWidget *window, const QSize &size, const QSize &design)
{
    const QRect area = window->screen()->availableGeometry();
    const QSize grown = grownAsThePanel(design);
    const QString reading = u"%1×%2, designed %3×%4, grown %5×%6, work area %7×%8"_qs.arg(size.width())
                                .arg(size.height())
                                .arg(design.width())
                                .arg(design.height())
                                .arg(grown.width())
                                .arg(grown.height())
                                .arg(area.width())
                                .arg(area.height());
    qInfo().noquote() << window->objectName() << reading;
    SizeCheck check;
    check.fullWidth = std::abs(grown.width() - size.width()) <= 1;
    check.fullHeight = std::abs(grown.height() - size.height()) <= 1;
    // Smaller than grown only where the work area is too small, and then not by much more than a frame.
    const int line = QFontMetrics(QApplication::font()).height();
    const int frame = 4 * line;
    const auto fair
        = [frame](bool full, int length, int room) { return full || (length < room && length >= room - frame); };
    // The frame comes with the window manager once the window shows (offscreen windows have none), so a window
    // merely as tall as the work area would run off it: a capped one leaves room for a title bar as tall as GNOME's
    // or KDE's, about two lines of the desktop font.
    const int titleBar = 2 * line;
    const bool titleBarFits = check.fullHeight || size.height() + titleBar <= area.height();
    if (!area.contains(window->frameGeometry()))
        check.problem = u"outside the work area: "_qs + reading;
    else if (!fair(check.fullWidth, size.width(), area.width())
        || !fair(check.fullHeight, size.height(), area.height()))
        check.problem = reading;
    else if (!titleBarFits)
        check.problem = u"no room for a title bar of %1 px: "_qs.arg(titleBar) + reading;
    return check;
}

} // namespace

// The settings window, the account sheet and the deploys window grow with the desktop font as the texts inside them
// do: every text shows whole, the settings scroll nowhere and text buttons keep their room, while each window stays
// inside the screen's work area with room for its title bar; the deploys window cuts no text at its smallest either.
class WindowSizesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SymbolIcon::ensureTheme(); }

    // A window designed larger than the work area keeps room for the frame a window manager adds once it shows: a
    // title bar of about two lines of the desktop font, as GNOME's and KDE's are, and a border on each side.
    void cappedWindowLeavesRoomForItsFrame()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize capped = WindowSize::of(area.size() * 2);
        const int titleBar = 2 * QFontMetrics(QApplication::font()).height();
        const QString reading = u"capped to %1×%2 in a work area of %3×%4, title bar %5 px"_qs.arg(capped.width())
                                    .arg(capped.height())
                                    .arg(area.width())
                                    .arg(area.height())
                                    .arg(titleBar);
        QVERIFY2(capped.height() > 0 && capped.height() + titleBar <= area.height(), qPrintable(reading));
        QVERIFY2(capped.width() > 0 && capped.width() + 2 <= area.width(), qPrintable(reading));
    }

    void settingsTabs_data()
    {
        QTest::addColumn<SettingsView::Tab>("tab");
        QTest::newRow("general") << SettingsView::Tab::general;
        QTest::newRow("about") << SettingsView::Tab::about;
    }

    void settingsTabs()
    {
        QFETCH(SettingsView::Tab, tab);
        DemoWindows windows;
        SettingsWindow *window = windows.settings(tab);
        const SizeCheck size = checkSize(window, window->view()->size(), QSize(500, 480));
        QVERIFY2(size.problem.isEmpty(), qPrintable(size.problem));
        // These screens have room for the whole of it.
        QVERIFY(size.fullWidth && size.fullHeight);
        QStringList bars = shownScrollBars(window);
        QVERIFY2(bars.isEmpty(), qPrintable(bars.join(u", "_qs)));
        const QStringList cut = cutTexts(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_qs)));
    }

    void accountSheet()
    {
        DemoWindows windows;
        SettingsWindow *window = windows.settings(SettingsView::Tab::general);
        PloiAccountsSection *section = window->view()->generalSettings()->accountsSection();
        section->openSheet(AccountSheet::Mode::add());
        AccountSheet *sheet = section->sheet();
        QVERIFY(sheet);
        DemoWindows::settle(sheet);
        // The height follows the content.
        const SizeCheck size = checkSize(sheet, QSize(sheet->width(), 0), QSize(420, 0));
        QVERIFY2(size.problem.isEmpty(), qPrintable(size.problem));
        QVERIFY(size.fullWidth);
        const QStringList cut = cutTexts(sheet);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_qs)));
        sheet->reject();
    }

    void deploysWindow()
    {
        DemoWindows windows;
        ServerStore &store = windows.demo.app.store();
        const DeployFailure failure = store.failedDeploys().first();
        QVERIFY(failure.deployment);
        DeploysWindow::open(failure.site, std::nullopt, failure.deployment->id, store);
        DeploysWindow *window = DeploysWindow::window(failure.site.id);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->view()->detail() && visible(window, u"copyLogButton"_qs), 20000);
        DemoWindows::settle(window);
        const SizeCheck size = checkSize(window, window->size(), QSize(860, 540));
        QVERIFY2(size.problem.isEmpty(), qPrintable(size.problem));
        // Where the screen is too narrow for the whole design, a text may give way.
        if (!size.fullWidth)
            return;
        QStringList cut = cutTexts(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_qs)));

        // Dragged as small as it lets itself be, where the screen has room for its designed minimum, the texts still
        // show; a line that elides by design may give way, as it does at that size in the designed font.
        const QRect area = window->screen()->availableGeometry();
        if (grownAsThePanel(QSize(720, 420)).width() >= area.width())
            return;
        window->resize(1, 1);
        DemoWindows::settle(window);
        qInfo().noquote() << "smallest" << window->width() << u"×"_qs << window->height();
        cut = cutTexts(window, false);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_qs)));
    }
};

QTEST_MAIN(WindowSizesTest)
#include "WindowSizesTest.moc"
