#include "DemoPanel.h"

#include "app/panel/NoticeView.h"
#include "app/panel/SiteActions.h"
#include "platform/SymbolIcon.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace vantry;
using namespace vantry::panelTest;
using Notice = ServerStore::Notice;

namespace {

// What is wrong with `drawn` as the symbol drawn at `ratio` for `size` device-independent pixels; empty when nothing.
// Only the shape counts, so any colour passes; an upscaled 1× copy has the size but not the shape's finer edges.
QString notSharp(const QPixmap &drawn, const QString &symbol, const QSize &size, qreal ratio)
{
    const QSize pixels = size * ratio;
    if (drawn.devicePixelRatio() != ratio || drawn.size() != pixels)
        return u"%1×%2 pixels at ratio %3, wanted %4×%5 at %6"_qs.arg(drawn.width())
            .arg(drawn.height())
            .arg(drawn.devicePixelRatio())
            .arg(pixels.width())
            .arg(pixels.height())
            .arg(ratio);
    const QImage shape
        = SymbolIcon::pixmap(symbol, size.width(), Qt::black, ratio).toImage().convertToFormat(QImage::Format_Alpha8);
    const QImage image = drawn.toImage().convertToFormat(QImage::Format_Alpha8);
    int off = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            off += qAbs(image.constScanLine(y)[x] - shape.constScanLine(y)[x]) > 2;
    return off == 0 ? QString() : u"%1 pixels off the symbol drawn at ratio %2"_qs.arg(off).arg(ratio);
}

} // namespace

// On a screen with two pixels to the point, the panel's symbols are drawn at that ratio rather than scaled up from
// their 1× drawing, which blurs them.
class SharpSymbolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SymbolIcon::ensureTheme();
        // Without it every case below would pass on a 1× pixmap.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    void tintedIcons_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("size");
        // The symbols the panel's buttons and row menus take, at their sizes.
        QTest::newRow("clear") << u"xmark.circle.fill"_qs << 16;
        QTest::newRow("refresh") << u"arrow.clockwise"_qs << 16;
        QTest::newRow("actions") << u"ellipsis.circle"_qs << 16;
        QTest::newRow("deploy") << u"arrow.up.circle"_qs << 16;
        QTest::newRow("php") << u"chevron.left.forwardslash.chevron.right"_qs << 16;
        QTest::newRow("quick deploy") << u"bolt.fill"_qs << 16;
        QTest::newRow("dismiss") << u"xmark"_qs << 14;
    }

    void tintedIcons()
    {
        QFETCH(QString, symbol);
        QFETCH(int, size);
        const QIcon icon = SymbolIcon::tinted(symbol, size, QColor(0x5e, 0x5c, 0x64));
        const QString sharp = notSharp(icon.pixmap(QSize(size, size), 2.0), symbol, QSize(size, size), 2.0);
        QVERIFY2(sharp.isEmpty(), qPrintable(sharp));
        // A 1× screen beside it still gets the 1× drawing.
        const QString plain = notSharp(icon.pixmap(QSize(size, size), 1.0), symbol, QSize(size, size), 1.0);
        QVERIFY2(plain.isEmpty(), qPrintable(plain));
    }

    void panelButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("clear search") << u"clearSearchButton"_qs << u"xmark.circle.fill"_qs;
        QTest::newRow("refresh") << u"refreshButton"_qs << u"arrow.clockwise"_qs;
        QTest::newRow("server actions") << u"serverActionsButton"_qs << u"ellipsis.circle"_qs;
        QTest::newRow("site actions") << u"siteActionsButton"_qs << u"ellipsis.circle"_qs;
        QTest::newRow("deploy") << u"deployButton"_qs << u"arrow.up.circle"_qs;
    }

    // The icon as the button draws it: at the ratio of the screen it is on.
    void panelButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        DemoPanel demo;
        QToolButton *button = demo.view.findChild<QToolButton *>(name);
        QVERIFY2(button, qPrintable(name));
        const qreal ratio = button->devicePixelRatio();
        QCOMPARE(ratio, 2.0);
        const QString sharp
            = notSharp(button->icon().pixmap(button->iconSize(), ratio), symbol, button->iconSize(), ratio);
        QVERIFY2(sharp.isEmpty(), qPrintable(sharp));
    }

    void noticeDismissButton()
    {
        NoticeView notice(Notice { Notice::Kind::success, u"Deploying shop"_qs }, [] {});
        notice.show();
        auto *button = notice.findChild<QToolButton *>(u"dismissNoticeButton"_qs);
        QVERIFY(button);
        const qreal ratio = button->devicePixelRatio();
        QCOMPARE(ratio, 2.0);
        const QString sharp
            = notSharp(button->icon().pixmap(button->iconSize(), ratio), u"xmark"_qs, button->iconSize(), ratio);
        QVERIFY2(sharp.isEmpty(), qPrintable(sharp));
    }

    // The informational items of a site's menu carry symbols too.
    void siteMenu()
    {
        DemoPanel demo;
        for (SiteActions *actions : demo.view.findChildren<SiteActions *>()) {
            std::unique_ptr<QMenu> menu(actions->buildMenu());
            const QList<QAction *> items = menu->actions();
            if (items.isEmpty() || items.first()->icon().isNull())
                continue;
            QVERIFY(items.first()->text().startsWith(u"PHP "_qs));
            const QSize size(16, 16);
            const QString sharp = notSharp(
                items.first()->icon().pixmap(size, 2.0), u"chevron.left.forwardslash.chevron.right"_qs, size, 2.0);
            QVERIFY2(sharp.isEmpty(), qPrintable(sharp));
            return;
        }
        QFAIL("no site of the demo lists its PHP version");
    }
};

QTEST_MAIN(SharpSymbolsTest)
#include "SharpSymbolsTest.moc"
