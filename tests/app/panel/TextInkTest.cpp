// Texts hold their ink whatever the family and size: wrapped texts and single-line labels, drawn as the panel draws
// them, against their lines drawn alone.
#include "DrawnText.h"

#include "app/panel/ClampedText.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/MenuFont.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>
#include <QtMath>

#include <array>

using namespace vantry;

namespace {

// The glyph that reaches furthest past the end of its advance in `font`, to end a line with.
QChar overhangingGlyph(const QFont &font)
{
    const QFontMetricsF metrics(font);
    QChar furthest = u'f';
    for (const QChar glyph : u"fkrtwAKLTVWY_/"_qs)
        if (metrics.rightBearing(glyph) < metrics.rightBearing(furthest))
            furthest = glyph;
    return furthest;
}

} // namespace

class TextInkTest : public QObject
{
    Q_OBJECT

private slots:
    // Whatever the family and size, each line's box holds its ink: the tails of "p" and "g", underscores, an accent,
    // on the first line as on the others; where a line's tail meets the accents of the line below; and where a line
    // ends in a glyph that reaches past its advance, at a width that just holds that advance.
    void clampedTextHoldsItsInk_data()
    {
        QTest::addColumn<QString>("family"); // empty: the desktop's monospaced font
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("maximumLines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstLine"); // its width sets the text's; empty: a word ending in an overhang
        const QString log = u"2026_11_15_add_discount"_qs;
        const QList<std::array<QString, 3>> texts {
            { u"log line"_qs, u"pg_ 2026_11_15_add_discount_to_orders typing \u00C1gape FAIL jumpy_query"_qs, log },
            { u"accent on the first line"_qs,
                u"\u00C1gape \u00C9lan jumpy_query pg_ 2026_11_15_add_discount typing \u00C1gape FAIL jumpy_query"_qs,
                log },
            { u"tails over accents"_qs,
                u"______________ \u00C9\u00C1\u00C9\u00C1\u00C9\u00C1\u00C9\u00C1\u00C9\u00C1\u00C9\u00C1\u00C9 gjpqy_gjpqy_gjpqy"_qs,
                u"______________"_qs },
            { u"overhanging end"_qs, QString(), QString() },
        };
        for (const QString &family :
            { QString(), u"Noto Sans Mono"_qs, u"DejaVu Sans Mono"_qs, u"DejaVu Sans"_qs, u"Liberation Sans"_qs })
            for (int pixels : { 11, 12, 13, 15, 20 })
                for (int lines : { 1, 3 })
                    for (const auto &[name, text, firstLine] : texts)
                        QTest::addRow("%s, %s, %d px, %d lines", qPrintable(name),
                            family.isEmpty() ? "monospaced" : qPrintable(family), pixels, lines)
                            << family << pixels << lines << text << firstLine;
    }

    void clampedTextHoldsItsInk()
    {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(int, maximumLines);
        QFETCH(QString, text);
        QFETCH(QString, firstLine);
        QFont font = family.isEmpty() ? MenuFont::monospaced(11) : QFont(family);
        if (!family.isEmpty() && QFontInfo(font).family() != family)
            QSKIP("not installed here");
        font.setPixelSize(pixels);
        if (firstLine.isEmpty()) {
            firstLine = u"shel"_qs + overhangingGlyph(font);
            text = firstLine + u" staff Wolf TYKV shelf"_qs;
        }
        ClampedText clamped(text, maximumLines);
        clamped.setFont(font);
        const int width = qCeil(QFontMetricsF(font).horizontalAdvance(firstLine));
        clamped.resize(width, clamped.heightForWidth(width));
        QCOMPARE(clamped.lines().size(), maximumLines);
        QVERIFY2(panelTest::drawnWhole(clamped), qPrintable(clamped.lines().join(u" | "_qs)));
    }

    // A name, domain or subtitle on its one line holds its ink at the size it asks for and at every width down to its
    // least, elided: the tails, an accented capital, a leading "j" whose tail reaches left of where it is drawn, and
    // a last glyph whose smoothed edge takes a pixel past its advance.
    void singleLineLabelsHoldTheirInk_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("text");
        for (const QString &family : { u"DejaVu Sans"_qs, u"Liberation Sans"_qs, u"Noto Sans Mono"_qs })
            for (int pixels = 11; pixels <= 22; ++pixels)
                for (const QString &text :
                    { u"\u00C1gape_jumpy.example.org"_qs, u"jobs-\u00C9t\u00E9 \u00B7 deployed yesterday_f"_qs })
                    QTest::addRow("%s, %d px, %s", qPrintable(family), pixels, qPrintable(text))
                        << family << pixels << text;
    }

    void singleLineLabelsHoldTheirInk()
    {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(QString, text);
        QFont font(family);
        if (QFontInfo(font).family() != family)
            QSKIP("not installed here");
        font.setPixelSize(pixels);
        ElidedLabel label(text, Qt::ElideMiddle);
        label.setFont(font);
        const QSize wanted = label.sizeHint();
        label.resize(wanted);
        QVERIFY(!label.isElided());
        // Every width a few pixels under the one it asks for, where a pixel short of its advance shows, then a
        // sample of the narrower ones down to its least: each width is drawn twice, so all of them would take minutes
        // under the sanitizers.
        QList<int> widths;
        const int least = label.minimumSizeHint().width();
        for (int width = wanted.width(); width > least; width -= wanted.width() - width < 4 ? 1 : 5)
            widths << width;
        widths << least;
        for (const int width : std::as_const(widths)) {
            label.resize(width, wanted.height());
            QVERIFY2(panelTest::drawnWhole(label), qPrintable(u"%1 at %2 px"_qs.arg(label.shownText()).arg(width)));
        }
        QVERIFY(label.isElided());
    }
};

QTEST_MAIN(TextInkTest)
#include "TextInkTest.moc"
