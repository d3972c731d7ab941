/*
 * Checks that the visible, non-empty text buttons in the settings window (general and about tabs)
 * and the deploys window leave nearly the same room between their text and their edges. It also
 * checks that this room is at least half a line of the application font, at the desktop font size
 * and at two fixed point sizes. Padding is keyed by the button's shown text, so a later button
 * with the same text replaces an earlier one.
 */
#include "WindowLooks.h"

#include "platform/SymbolIcon.h"

#include <QMap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

using namespace vantry;
using namespace vantry::panelTest;

// Text buttons of one kind look alike: every one in the settings window and the deploys window has the same room
// between its text and its edges, within a pixel, and enough of it, at any font size.
class TextButtonsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SymbolIcon::ensureTheme(); }

    void shareOnePadding_data()
    {
        QTest::addColumn<int>("pointSize");
        // A size of 0 leaves the application font as the desktop set it.
        QTest::newRow("desktop font") << 0;
        QTest::newRow("small font") << 7;
        QTest::newRow("large font") << 12;
    }

    void shareOnePadding()
    {
        QFETCH(int, pointSize);
        const QFont original = QApplication::font();
        // Restores the font on every exit, including a failed QVERIFY, so the next row starts from
        // the original.
        const auto restore = qScopeGuard([&original] { QApplication::setFont(original); });
        if (pointSize > 0) {
            QFont font = original;
            font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
        DemoWindows windows;
        QMap<QString, double> paddings;
        const auto collect = [&paddings](QWidget *window) {
            for (QPushButton *button : window->findChildren<QPushButton *>()) {
                if (!button->isVisible() || button->text().isEmpty())
                    continue;
                // The ampersand only marks a mnemonic and is not drawn, so it is removed before
                // measuring the text.
                const QString text = QString(button->text()).remove(u'&');
                // Half the width left over after the text, e.g. a 120 px button with 80 px of text
                // gives 20.
                paddings.insert(text, (button->width() - button->fontMetrics().horizontalAdvance(text)) / 2.0);
            }
        };
        SettingsWindow *settings = windows.settings(SettingsView::Tab::general);
        collect(settings);
        // The about tab's buttons only count as visible once that tab is shown and settled.
        settings->view()->setTab(SettingsView::Tab::about);
        DemoWindows::settle(settings);
        collect(settings);
        collect(windows.deploysWindow());

        for (const QString &text : { u"Add Account…"_qs, u"Check for Updates…"_qs, u"Contact Support…"_qs,
                 u"Acknowledgements…"_qs, u"Copy Log"_qs, u"Open in Ploi"_qs })
            QVERIFY2(paddings.contains(text), qPrintable(text));
        QString all;
        for (auto it = paddings.cbegin(); it != paddings.cend(); ++it)
            all += it.key() + u' ' + QString::number(it.value()) + u"; "_qs;
        const auto [least, most] = std::minmax_element(paddings.cbegin(), paddings.cend());
        // Within one pixel of each other; the joined list of paddings is printed on failure.
        QVERIFY2(*most - *least <= 1, qPrintable(all));
        QVERIFY2(*least >= QFontMetrics(QApplication::font()).height() / 2.0, qPrintable(all));
    }
};

QTEST_MAIN(TextButtonsTest)
#include "TextButtonsTest.moc"
