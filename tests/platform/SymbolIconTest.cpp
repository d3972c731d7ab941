/*
 * Checks how SymbolIcon maps symbol names onto theme icons and recolours them. Each symbol the
 * panel uses must resolve to an installed theme icon. SymbolIcon::pixmap must keep the theme's
 * shape while painting it in one colour. standardFallback and the standard icon provider stand in
 * when no theme answers, and SymbolIconEngine must follow a palette read at draw time.
 * initTestCase calls ensureTheme once before any row runs, and the tests that change the theme
 * name set it back so later tests see the same theme.
 */
#include "platform/SymbolIcon.h"
#include "platform/SymbolIconEngine.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

using namespace vantry;

class SymbolIconTest : public QObject
{
    Q_OBJECT

private slots:
    // ensureTheme runs once before every row, so the lookups in themeIconExists and the shape rows
    // happen against a configured theme.
    void initTestCase() { SymbolIcon::ensureTheme(); }

    void themeIconExists_data()
    {
        QTest::addColumn<QString>("symbol");
        // Each symbol here must map through themeName to a non-empty name that the theme actually
        // has.
        const char *symbols[] = { "exclamationmark.triangle.fill", "exclamationmark.octagon.fill", "xmark.octagon.fill",
            "bolt.horizontal.circle.fill", "checkmark.circle.fill", "key", "server.rack", "arrow.clockwise",
            "magnifyingglass", "xmark.circle.fill", "xmark", "arrow.up.forward.app", "gearshape", "power",
            "chevron.right", "ellipsis.circle", "arrow.up.circle", "bolt.fill",
            "chevron.left.forwardslash.chevron.right", "info.circle", "doc.on.doc", "checkmark" };
        for (const char *symbol : symbols)
            QTest::newRow(symbol) << QString::fromLatin1(symbol);
    }

    // Every symbol the panel draws must come from the installed theme, not from a fallback.
    void themeIconExists()
    {
        QFETCH(QString, symbol);
        // An empty name means the symbol has no mapping at all. It is checked before hasThemeIcon
        // so that the failure message names the symbol rather than printing an empty string.
        const QString name = SymbolIcon::themeName(symbol);
        QVERIFY2(!name.isEmpty(), qPrintable(symbol));
        QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name));
        // The symbol is drawn at 16 px in pure red. The scan then looks for one visible pixel that
        // is clearly red (red above 200, green below 40), so a blank or uncoloured pixmap fails.
        // Both loops stop at the first match.
        const QImage image = SymbolIcon::pixmap(symbol, 16, Qt::red).toImage();
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted
                    = qAlpha(image.pixel(x, y)) > 0 && qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 40;
        QVERIFY2(painted, qPrintable(symbol));
    }

    // Every symbol the panel draws, at the sizes it draws them: the shape is the theme's, no pixel more and none
    // fewer; each part of it, translucent in the theme or not, stands in the full colour; its edges stay as smooth
    // as the theme draws them.
    void shapeIsTheThemesAtFullColour_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("size");
        // Translucent parts in Adwaita: the arrows of bolt.horizontal.circle.fill, the continents of
        // arrow.up.forward.app, the inside of star, the sidebar of sidebar.left.
        const char *symbols[] = { "exclamationmark.triangle", "exclamationmark.octagon.fill",
            "bolt.horizontal.circle.fill", "checkmark.circle.fill", "key", "server.rack", "arrow.clockwise",
            "magnifyingglass", "xmark.circle.fill", "xmark", "arrow.up.forward.app", "gearshape", "power",
            "chevron.right", "ellipsis.circle", "arrow.up.circle", "bolt.fill",
            "chevron.left.forwardslash.chevron.right", "terminal", "doc.on.doc", "star", "star.fill",
            "arrow.counterclockwise", "clock", "sidebar.left", "checkmark", "info.circle" };
        // Each symbol gets four rows, one per size 11, 16, 24 and 32, tagged for example "key 16".
        for (const char *symbol : symbols)
            for (int size : { 11, 16, 24, 32 })
                QTest::newRow(QByteArray(symbol).append(' ').append(QByteArray::number(size)).constData())
                    << QString::fromLatin1(symbol) << size;
    }

    void shapeIsTheThemesAtFullColour()
    {
        QFETCH(QString, symbol);
        QFETCH(int, size);
        const QColor colour(0x1c, 0x71, 0xd8);
        // The reference is the theme icon itself, rendered at device pixel ratio 1. Both images
        // are converted to ARGB32 so that pixel() and qAlpha read the same layout whatever format
        // the pixmaps came in.
        const QImage theme
            = SymbolIcon::icon(symbol).pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = SymbolIcon::pixmap(symbol, size, colour).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(drawn.size(), theme.size());
        // Anything outside the image counts as transparent. The neighbour checks below can
        // therefore step past the border without bounds tests, and border pixels count as outline.
        const auto alpha = [](const QImage &image, int x, int y) {
            return x < 0 || y < 0 || x >= image.width() || y >= image.height() ? 0 : qAlpha(image.pixel(x, y));
        };
        int smoothOutline = 0, themeSmoothOutline = 0;
        for (int y = 0; y < theme.height(); ++y) {
            for (int x = 0; x < theme.width(); ++x) {
                const QString at
                    = u" at %1,%2: theme %3, drawn %4"_qs.arg(x).arg(y).arg(alpha(theme, x, y)).arg(alpha(drawn, x, y));
                // Nothing where the theme draws nothing; something wherever it draws a visible part.
                QVERIFY2(alpha(drawn, x, y) < 32 || alpha(theme, x, y) > 0, qPrintable(u"more"_qs + at));
                // The thresholds leave room for antialiasing. A drawn pixel under alpha 32 may sit
                // where the theme has nothing, and a theme pixel under 24 may be missing from the
                // drawn image. For example, theme 0 with drawn 20 passes, while theme 0 with drawn
                // 40 fails as "more".
                QVERIFY2(alpha(theme, x, y) < 24 || alpha(drawn, x, y) > 0, qPrintable(u"fewer"_qs + at));
                // A pixel inside a part, as even as its neighbours, is at full colour however faint the theme's.
                bool inside = alpha(theme, x, y) > 0;
                // A pixel is inside when all eight neighbours differ from it in theme alpha by at
                // most 1. A flat translucent area at alpha 100 qualifies; an antialiased edge
                // stepping 100, 180, 255 does not. Inside pixels must equal colour.rgb() exactly,
                // which carries alpha 255, so faint theme parts come out fully opaque.
                for (int dy = -1; inside && dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        inside = inside && qAbs(alpha(theme, x + dx, y + dy) - alpha(theme, x, y)) <= 1;
                if (inside)
                    QVERIFY2(drawn.pixel(x, y) == colour.rgb(), qPrintable(u"faint"_qs + at));
                // Every drawn pixel that is at least half opaque must carry the requested colour
                // within 2 per channel, leaving room for rounding.
                if (alpha(drawn, x, y) >= 128) {
                    const QColor ink = drawn.pixelColor(x, y);
                    QVERIFY2(qAbs(ink.red() - colour.red()) <= 2 && qAbs(ink.green() - colour.green()) <= 2
                            && qAbs(ink.blue() - colour.blue()) <= 2,
                        qPrintable(u"colour "_qs + ink.name() + at));
                }
                // The outline: covered pixels beside an empty one.
                const auto onOutline = [&](const QImage &image) {
                    // Covered pixels with an empty pixel to the left, right, above or below count
                    // as outline, with the image border counting as empty.
                    return alpha(image, x, y) > 0
                        && (alpha(image, x - 1, y) == 0 || alpha(image, x + 1, y) == 0 || alpha(image, x, y - 1) == 0
                            || alpha(image, x, y + 1) == 0);
                };
                // Only outline pixels that are partly covered are counted, in each image. The
                // final check asks the drawn image for at least half the theme's count: a theme
                // with 40 such pixels needs 20.
                smoothOutline += onOutline(drawn) && alpha(drawn, x, y) < 255;
                themeSmoothOutline += onOutline(theme) && alpha(theme, x, y) < 255;
            }
        }
        // Where the theme smooths a curve with partly covered pixels, so does the drawn symbol: no jagged steps.
        QVERIFY2(smoothOutline * 2 >= themeSmoothOutline,
            qPrintable(u"%1 smoothed outline pixels, the theme's %2"_qs.arg(smoothOutline).arg(themeSmoothOutline)));
    }

    void ensureThemeKeepsAChosenTheme()
    {
        // A theme name is already chosen before ensureTheme runs. ensureTheme must keep that name,
        // and /usr/share/icons must appear in the search paths exactly once, even though
        // initTestCase already called ensureTheme.
        QIcon::setThemeName(u"hicolor"_qs);
        SymbolIcon::ensureTheme();
        QCOMPARE(QIcon::themeName(), u"hicolor"_qs);
        QCOMPARE(QIcon::themeSearchPaths().count(u"/usr/share/icons"_qs), 1);
        // Restores the theme name the other tests run under.
        QIcon::setThemeName(u"Adwaita"_qs);
    }

    // The table keeps the style's enum as plain numbers; they must name the intended standard icons.
    void fallbacksMatchTheStyle_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("expected");
        // Each row pairs a symbol with a QStyle::StandardPixmap cast to int, which is the form
        // standardFallback returns. A symbol with no fallback gives -1.
        QTest::newRow("warning") << u"exclamationmark.triangle.fill"_qs << int(QStyle::SP_MessageBoxWarning);
        QTest::newRow("error") << u"xmark.octagon.fill"_qs << int(QStyle::SP_MessageBoxCritical);
        QTest::newRow("reload") << u"arrow.clockwise"_qs << int(QStyle::SP_BrowserReload);
        QTest::newRow("clear") << u"xmark.circle.fill"_qs << int(QStyle::SP_LineEditClearButton);
        QTest::newRow("close") << u"xmark"_qs << int(QStyle::SP_TitleBarCloseButton);
        QTest::newRow("chevron") << u"chevron.right"_qs << int(QStyle::SP_ArrowRight);
        QTest::newRow("deploy") << u"arrow.up.circle"_qs << int(QStyle::SP_ArrowUp);
        QTest::newRow("ok") << u"checkmark.circle.fill"_qs << int(QStyle::SP_DialogApplyButton);
        QTest::newRow("quit") << u"power"_qs << int(QStyle::SP_DialogCloseButton);
        QTest::newRow("server") << u"server.rack"_qs << int(QStyle::SP_DriveNetIcon);
        QTest::newRow("browser") << u"arrow.up.forward.app"_qs << int(QStyle::SP_ComputerIcon);
        QTest::newRow("unknown") << u"no.such.symbol"_qs << -1;
    }

    void fallbacksMatchTheStyle()
    {
        QFETCH(QString, symbol);
        QFETCH(int, expected);
        QCOMPARE(SymbolIcon::standardFallback(symbol), expected);
    }

    void fallsBackToTheStyleWithoutATheme()
    {
        // The provider turns the int from the fallback table back into a StandardPixmap and asks
        // the application style for it. With theme and fallback theme pointing at nothing, icon()
        // can find arrow.clockwise only through this provider, while a symbol without a fallback
        // stays null.
        SymbolIcon::setStandardIconProvider(
            [](int pixmap) { return QApplication::style()->standardIcon(QStyle::StandardPixmap(pixmap)); });
        QIcon::setThemeName(u"no-such-theme"_qs);
        QIcon::setFallbackThemeName(u"no-such-theme"_qs);
        QVERIFY(!SymbolIcon::icon(u"arrow.clockwise"_qs).isNull());
        QVERIFY(SymbolIcon::icon(u"no.such.symbol"_qs).isNull());
        // Restores the theme name and clears the provider, so later tests do not reach the style.
        QIcon::setThemeName(u"Adwaita"_qs);
        SymbolIcon::setStandardIconProvider({});
    }

    void engineDrawsInThePalette_data()
    {
        QTest::addColumn<QIcon::Mode>("mode");
        QTest::addColumn<QColor>("expected");
        // The expected colours follow the palette built in engineDrawsInThePalette. Normal and
        // Active take ButtonText, Disabled takes the disabled group's ButtonText, and Selected
        // takes HighlightedText.
        QTest::newRow("normal") << QIcon::Normal << QColor(0xc0, 0x10, 0x10);
        QTest::newRow("active") << QIcon::Active << QColor(0xc0, 0x10, 0x10);
        QTest::newRow("disabled") << QIcon::Disabled << QColor(0x10, 0xc0, 0x10);
        QTest::newRow("selected") << QIcon::Selected << QColor(0x10, 0x10, 0xc0);
    }

    // The symbol takes the colour of the palette it is given when drawn, in every mode, at any device pixel ratio,
    // and a palette that changed later.
    void engineDrawsInThePalette()
    {
        QFETCH(QIcon::Mode, mode);
        QFETCH(QColor, expected);
        QPalette palette;
        palette.setColor(QPalette::ButtonText, QColor(0xc0, 0x10, 0x10));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x10, 0xc0, 0x10));
        palette.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0xc0));
        // The lambda captures palette by reference, so the engine reads whatever the palette holds
        // at each draw. Reassigning palette further down is therefore seen by this same icon. The
        // QIcon takes ownership of the engine.
        const QIcon icon(new SymbolIconEngine(
            u"arrow.clockwise"_qs, [&palette] { return palette; }, QPalette::ButtonText));
        QVERIFY(!icon.isNull());
        // name() reports the theme icon name the symbol maps to.
        QCOMPARE(icon.name(), u"view-refresh-symbolic"_qs);
        QCOMPARE(inkColor(icon.pixmap(QSize(16, 16), 1.0, mode)), expected);
        // At device pixel ratio 2, a 16x16 request yields a 32x32 pixmap, which must still be
        // drawn in the mode's colour.
        const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0, mode);
        QCOMPARE(sharp.size(), QSize(32, 32));
        QCOMPARE(inkColor(sharp), expected);

        // QPalette(Qt::white) derives a whole palette from one colour. Instead of hard-coding what
        // ButtonText becomes, the check asks SymbolIconEngine::color for that role and mode.
        palette = QPalette(Qt::white);
        QCOMPARE(inkColor(icon.pixmap(QSize(16, 16), 1.0, mode)).rgb(),
            SymbolIconEngine::color(palette, QPalette::ButtonText, mode).rgb());
    }

    void engineWithoutTheSymbolIsNull()
    {
        // An unmapped symbol with an empty palette function gives a null icon.
        const QIcon icon(new SymbolIconEngine(u"no.such.symbol"_qs, {}, QPalette::ButtonText));
        QVERIFY(icon.isNull());
    }

private:
    // The colour of the icon's most opaque pixel.
    static QColor inkColor(const QPixmap &pixmap)
    {
        // Scans rows top to bottom and keeps the first pixel with the highest alpha; ties keep the
        // earlier pixel. The result is taken as the colour the symbol was drawn in.
        const QImage image = pixmap.toImage();
        QColor ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!ink.isValid() || image.pixelColor(x, y).alpha() > ink.alpha())
                    ink = image.pixelColor(x, y);
        return ink;
    }
};

QTEST_MAIN(SymbolIconTest)
#include "SymbolIconTest.moc"
