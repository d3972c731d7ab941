#include "PanelFixture.h"
#include "PanelTestHelpers.h"
#include "WindowLooks.h"
#include "support/Await.h"

#include "app/panel/ClampedText.h"
#include "app/panel/DeployFailureBanner.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/FavoriteTile.h"
#include "app/panel/FooterRow.h"
#include "app/panel/SiteRow.h"
#include "app/panel/TextColor.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace vantry;
using namespace vantry::panelTest;

namespace {

// A text as it is drawn: what it says, and where.
struct TextArea
{
    QString name;
    QRect area; // in the window's picture
};

QString described(const QWidget *widget, const QString &text)
{
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    // A link's words, not its markup.
    const QString words = QString(text).remove(QRegularExpression(u"<[^>]*>"_qs));
    return name + u" \u201C"_qs + words.left(40) + u"\u201D"_qs;
}

// The texts of `part` and everything in it that show whole in `window`. Disabled controls are left out: they need
// not read (WCAG).
QList<TextArea> textAreas(QWidget *window, QWidget *part)
{
    QList<TextArea> areas;
    QList<QWidget *> widgets = part->findChildren<QWidget *>();
    widgets.prepend(part);
    for (QWidget *widget : std::as_const(widgets)) {
        if (!wholeOnScreen(widget, window) || !widget->isEnabled())
            continue;
        const auto add = [&](const QString &text, const QRect &rect) {
            if (!text.trimmed().isEmpty())
                areas.append({ described(widget, text), inPicture(widget, window, rect) });
        };
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            add(label->text(), label->contentsRect());
        } else if (auto *elided = qobject_cast<ElidedLabel *>(widget)) {
            add(elided->text(), elided->rect());
        } else if (auto *clamped = qobject_cast<ClampedText *>(widget)) {
            add(clamped->text(), clamped->rect());
        } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            add(field->text().isEmpty() ? field->placeholderText() : field->text(), field->contentsRect());
        } else if (auto *row = qobject_cast<FooterRow *>(widget)) {
            // The shortcut, right-aligned, apart from the title.
            const int shortcutWidth
                = row->shortcutText() ? row->fontMetrics().horizontalAdvance(*row->shortcutText()) + 20 : 0;
            add(row->text(), row->rect().adjusted(0, 0, -shortcutWidth, 0));
            if (row->shortcutText())
                add(*row->shortcutText(), QRect(row->width() - shortcutWidth, 0, shortcutWidth, row->height()));
        } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            add(box->text(), box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box));
        } else if (auto *tool = qobject_cast<QToolButton *>(widget)) {
            if (tool->icon().isNull() || tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
                add(tool->text(), tool->rect().adjusted(3, 3, -3, -3));
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            add(button->text(), button->rect().adjusted(3, 3, -3, -3));
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            add(combo->currentText(), combo->rect().adjusted(3, 3, -3, -3));
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                add(bar->tabText(i), bar->tabRect(i).adjusted(3, 3, -3, -3));
        }
    }
    return areas;
}

// The parts that draw a fill of their own under the pointer.
bool drawsHover(const QWidget *widget)
{
    return qobject_cast<const SiteRow *>(widget) || qobject_cast<const FooterRow *>(widget)
        || qobject_cast<const FavoriteTile *>(widget) || qobject_cast<const DeployFailureBanner *>(widget);
}

void hover(QWidget *widget, bool over)
{
    const QPointF centre = QRectF(widget->rect()).center();
    if (over) {
        QEnterEvent enter(centre, centre, widget->mapToGlobal(centre));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Each text's most contrasting pixel against the colour most of its area has: the real background, fills included.
void readTexts(QWidget *window, QWidget *part, const QImage &image, Reading &reading, const QString &prefix = {})
{
    for (const TextArea &text : textAreas(window, part)) {
        const QColor background = commonColor(image, text.area);
        reading.take(prefix + text.name, inkContrast(image, text.area, background), PanelColors::textContrast);
    }
}

// Every text of the window, then those of each part that draws a fill under the pointer, with the pointer over it.
void readWindowTexts(QWidget *window, Reading &reading)
{
    readTexts(window, window, shot(window), reading);
    // Drawing lets the list build and drop rows: a part gone meanwhile is passed over.
    QList<QPointer<QWidget>> parts;
    for (QWidget *part : window->findChildren<QWidget *>())
        parts << part;
    for (QWidget *part : std::as_const(parts)) {
        if (!part || !drawsHover(part) || !wholeOnScreen(part, window))
            continue;
        hover(part, true);
        readTexts(window, part, shot(window), reading, u"hovered "_qs);
        hover(part, false);
    }
}

} // namespace

// Every text of every window reads at 4.5:1 against what it is drawn on, in light and dark palettes: measured on
// the drawn pixels, placeholder, badges, footer shortcuts and texts on tinted or hovered fills included. Besides
// Qt's own palette and a dark theme's, a dark theme with lists lighter than its window and a light theme of pale
// colours, where a colour left as the theme gives it, or made readable on the wrong background, falls well short.
// Registered for each desktop font set and for subpixel rendering too: how much of its colour a small text's thin
// strokes keep depends on the font and on the rendering (at 9 pt, Liberation Sans or subpixel text left badges near
// 4.4 that read 5.3 in greyscale DejaVu Sans).
class WindowTextsTest : public QObject
{
    Q_OBJECT

    QPalette m_light;
    QMap<QString, QString> m_lowest;

private Q_SLOTS:
    void initTestCase()
    {
        SymbolIcon::ensureTheme();
        m_light = QApplication::palette();
    }

    void cleanup() { QApplication::setPalette(m_light); }

    void cleanupTestCase()
    {
        for (auto it = m_lowest.cbegin(); it != m_lowest.cend(); ++it)
            qInfo().noquote() << "lowest text contrast," << it.key() << it.value();
    }

    void textsRead_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Look>("look");
        for (const QString &window : { u"panel"_qs, u"panel with favourites and a notice"_qs,
                 u"panel without accounts"_qs, u"deploys"_qs, u"settings general"_qs, u"settings about"_qs })
            for (const Look look : { Look::light, Look::dark, Look::darkerWithLighterLists, Look::pale })
                QTest::addRow("%s, %s", qPrintable(window), qPrintable(lookName(look))) << window << look;
    }

    void textsRead()
    {
        QFETCH(QString, window);
        QFETCH(Look, look);
        QApplication::setPalette(lookPalette(look, m_light));
        std::unique_ptr<PanelFixture> empty;
        std::unique_ptr<DemoWindows> demo;
        if (window == u"panel without accounts"_qs)
            empty = std::make_unique<PanelFixture>(QList<PloiAccount> {});
        else
            demo = std::make_unique<DemoWindows>();
        Reading reading;
        if (empty) {
            // The empty state and its prominent button, whose fill the style draws otherwise under the pointer.
            MenuContentView &view = *empty->view;
            // The pointer away from where the window shows, as a window shown under it starts with a hover.
            QCursor::setPos(view.screen()->geometry().bottomRight());
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            auto *button = visible<QPushButton>(&view, u"emptyStateButton"_qs);
            QVERIFY(button);
            QVERIFY(!button->underMouse());
            readWindowTexts(&view, reading);
            const QImage rest = shot(&view);
            QTest::mouseMove(button);
            QTRY_VERIFY(button->underMouse());
            const QImage hovered = shot(&view);
            QVERIFY2(hovered != rest, "the button draws alike under the pointer");
            readTexts(&view, button, hovered, reading, u"hovered "_qs);
        } else if (window.startsWith(u"panel")) {
            DemoWindows &windows = *demo;
            MenuContentView &view = windows.demo.view;
            if (window != u"panel") {
                ServerStore &store = windows.demo.app.store();
                favoriteEverySite(store);
                test::await(store.deploy(store.sites().first().first()), 10000);
                QVERIFY(store.notice());
                view.renderNow();
            }
            // No caret over the placeholder.
            visible<QLineEdit>(&view, u"searchField"_qs)->clearFocus();
            readWindowTexts(&view, reading);
            // Then the rest of the list.
            auto *column = view.findChild<QScrollArea *>(u"panelColumn"_qs);
            column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
            readWindowTexts(&view, reading);
        } else if (window == u"deploys") {
            readWindowTexts(demo->deploysWindow(), reading);
        } else {
            readWindowTexts(
                demo->settings(window.endsWith(u"about") ? SettingsView::Tab::about : SettingsView::Tab::general),
                reading);
        }
        QVERIFY2(reading.measured >= 8, qPrintable(QString::number(reading.measured)));
        m_lowest.insert(window + u", "_qs + lookName(look), reading.summary());
        QVERIFY2(reading.below.isEmpty(), qPrintable(reading.below.join(u"; "_qs)));
    }

    // A label inside a button draws in the colour it is given, not in the button's text colour: the failure
    // banner's detail line is coloured to read on the banner's fill, which the button's text colour is not.
    void labelInsideAButtonTakesItsColour()
    {
        QPushButton button;
        QPalette buttonColours = button.palette();
        buttonColours.setColor(QPalette::ButtonText, Qt::black);
        button.setPalette(buttonColours);
        auto *label = new QLabel(u"HIL"_qs, &button);
        QFont large = label->font();
        large.setPixelSize(32);
        label->setFont(large);
        const QColor colour(0x1c, 0x71, 0xd8);
        setTextColor(label, colour);
        label->adjustSize();
        const QImage image = label->grab().toImage();
        QSet<QRgb> drawn;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn.insert(image.pixel(x, y));
        QVERIFY(drawn.contains(colour.rgb()));
        QVERIFY(!drawn.contains(QColor(Qt::black).rgb()));
    }
};

QTEST_MAIN(WindowTextsTest)
#include "WindowTextsTest.moc"
