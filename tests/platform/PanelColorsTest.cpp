/*
 * Tests the colour helpers in PanelColors. readable moves a colour away from its background until
 * it reaches a contrast ratio, and over composites a translucent colour onto an opaque one. A
 * PanelColors object built from a palette must give text colours that all reach textTarget on both
 * the window background and the ground. Rows with an exact expected colour are compared directly.
 * The others are checked by their properties: the ratio is reached, the colour is on the expected
 * side, it has moved no further than needed, and saturated colours keep their hue.
 */
#include "platform/PanelColors.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace vantry;

namespace {

QPalette palette(const QColor &window, const QColor &text)
{
    // Only Window and WindowText are set; every other role keeps QPalette's default.
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    return p;
}

QColor lighter(const QColor &color, int levels)
{
    // Adds levels to each channel, clamped to 0 to 255; negative levels darken.
    return QColor(qBound(0, color.red() + levels, 255), qBound(0, color.green() + levels, 255),
        qBound(0, color.blue() + levels, 255));
}

} // namespace

class PanelColorsTest : public QObject
{
    Q_OBJECT

private slots:
    void readable_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected"); // invalid: moved, as little as reaching the ratio takes
        QTest::addColumn<bool>("lighterThanBackground");
        const QColor invalid;
        QTest::newRow("reads already") << QColor(0x20, 0x20, 0x20) << QColor(Qt::white) << QColor(0x20, 0x20, 0x20)
                                       << false;
        // Black at 0.6 opacity over white draws as 255 × 0.4 = 102 = 0x66 per channel, which
        // already reads, so the composite comes back as it is.
        QTest::newRow("translucent, reads once drawn")
            << PanelColors::withOpacity(Qt::black, 0.6) << QColor(Qt::white) << QColor(0x66, 0x66, 0x66) << false;
        // Black at 0.38 over 0xef draws at about 239 × 0.62 ≈ 148 per channel, too faint, so it
        // must be moved.
        QTest::newRow("translucent, too faint once drawn")
            << PanelColors::withOpacity(Qt::black, 0.38) << QColor(0xef, 0xef, 0xef) << invalid << false;
        QTest::newRow("faint grey on a light window")
            << QColor(0x99, 0x99, 0x99) << QColor(Qt::white) << invalid << false;
        // The grey is lighter than its dark background, so it has to be made lighter still.
        QTest::newRow("faint grey on a dark window")
            << QColor(0x55, 0x55, 0x55) << QColor(0x22, 0x22, 0x22) << invalid << true;
        QTest::newRow("orange on a light window")
            << QColor(0xc7, 0x5f, 0x00) << QColor(0xef, 0xef, 0xef) << invalid << false;
        QTest::newRow("blue selection under white text")
            << QColor(0x3d, 0xae, 0xe9) << QColor(Qt::white) << invalid << false;
        // Nothing darker than a dark grey reads on it: the colour goes over to the light side.
        QTest::newRow("darker than a dark window")
            << QColor(0x20, 0x20, 0x20) << QColor(0x3a, 0x3a, 0x3a) << invalid << true;
    }

    // A colour that does not read is moved away from its background just as far as it takes, keeping its hue.
    void readable()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        QFETCH(bool, lighterThanBackground);
        const QColor result = PanelColors::readable(color, background, PanelColors::textContrast);
        // The result is always opaque, even for translucent input.
        QCOMPARE(result.alpha(), 255);
        if (expected.isValid()) {
            QCOMPARE(result, expected);
            return;
        }
        const double ratio = PanelColors::contrastRatio(result, background);
        QVERIFY2(ratio >= PanelColors::textContrast, qPrintable(result.name()));
        QCOMPARE(result.lightness() > background.lightness(), lighterThanBackground);
        // Two levels less would not do.
        const QColor less = lighter(result, lighterThanBackground ? -2 : 2);
        QVERIFY2(PanelColors::contrastRatio(less, background) < PanelColors::textContrast, qPrintable(result.name()));
        // Only saturated colours (HSV saturation above 100 of 255) that stay on their starting
        // side are held to their hue, within 4 degrees. Greys have no steady hue, and colours that
        // cross over to the other side are not held to it.
        if (color.hsvSaturation() > 100 && lighterThanBackground == (color.lightness() > background.lightness()))
            QVERIFY2(qAbs(result.hsvHue() - color.hsvHue()) <= 4, qPrintable(result.name()));
    }

    // Where no colour reaches the ratio, the extreme that comes closest.
    void readableBestEffort()
    {
        const QColor grey(0x77, 0x77, 0x77);
        // Against grey 0x77 no colour reaches 7:1. Black gives about 4.7 and white about 4.5, so
        // black, the closer extreme, comes back.
        QCOMPARE(PanelColors::readable(Qt::white, grey, 7), QColor(Qt::black));
    }

    void over_data()
    {
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        QTest::newRow("half black on white") << PanelColors::withOpacity(Qt::black, 0.5) << QColor(Qt::white);
        QTest::newRow("faint white on dark")
            << PanelColors::withOpacity(QColor(0xfc, 0xfc, 0xfc), 0.14) << QColor(0x2a, 0x2e, 0x32);
        QTest::newRow("red tint on light")
            << PanelColors::withOpacity(QColor(0xd0, 0x20, 0x2f), 0.12) << QColor(0xef, 0xef, 0xef);
        QTest::newRow("opaque") << QColor(0x12, 0x34, 0x56) << QColor(Qt::white);
    }

    // The colour a painter gives the fill, within a level.
    void over()
    {
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);
        // The fill is drawn on a one-pixel image, and the painted pixel is the reference. The
        // temporary QPainter ends with the statement, so painting is finished before the pixel is
        // read.
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(bottom);
        QPainter(&image).fillRect(image.rect(), top);
        const QColor painted = image.pixelColor(0, 0);
        const QColor computed = PanelColors::over(top, bottom);
        QCOMPARE(computed.alpha(), 255);
        // One level per channel allows for rounding.
        QVERIFY2(qAbs(computed.red() - painted.red()) <= 1 && qAbs(computed.green() - painted.green()) <= 1
                && qAbs(computed.blue() - painted.blue()) <= 1,
            qPrintable(computed.name() + u" drawn as "_qs + painted.name()));
    }

    void textColorsRead_data()
    {
        QTest::addColumn<QPalette>("palette");
        // The application's own palette, which QTEST_MAIN's GUI application supplies.
        QTest::newRow("default") << QGuiApplication::palette();
        QTest::newRow("white window") << palette(Qt::white, Qt::black);
        QTest::newRow("dark window") << palette(QColor(0x2a, 0x2e, 0x32), QColor(0xfc, 0xfc, 0xfc));
        QTest::newRow("black window") << palette(Qt::black, Qt::white);
        QTest::newRow("grey window") << palette(QColor(0xc0, 0xc0, 0xc0), Qt::black);
    }

    // The shades and named colours written as text read on the window and on a row under the pointer, whatever the
    // palette's window.
    void textColorsRead()
    {
        QFETCH(QPalette, palette);
        const PanelColors colors(palette);
        const QList<std::pair<const char *, QColor>> texts { { "secondary", colors.secondary() },
            { "tertiary", colors.tertiary() }, { "green", colors.green() }, { "orange", colors.orange() },
            { "red", colors.red() }, { "blue", colors.blue() }, { "purple", colors.purple() },
            { "pink", colors.pink() }, { "teal", colors.teal() }, { "gray", colors.gray() } };
        // Each text colour is checked on the window background and on the ground of a row under
        // the pointer.
        for (const QColor &background : { colors.windowBackground(), colors.ground() }) {
            for (const auto &[name, color] : texts) {
                const double ratio = PanelColors::contrastRatio(color, background);
                QVERIFY2(color.alpha() == 255 && ratio >= PanelColors::textTarget,
                    qPrintable(QString::fromLatin1(name) + u' ' + color.name() + u" on "_qs + background.name()
                        + u": "_qs + QString::number(ratio)));
            }
        }
        // The highlighted text reads on the selection.
        QVERIFY(PanelColors::contrastRatio(colors.selection(), palette.color(QPalette::HighlightedText))
            >= PanelColors::textTarget);
    }
};

// QPainter and QGuiApplication::palette need a GUI application object.
QTEST_MAIN(PanelColorsTest)
#include "PanelColorsTest.moc"
