/*
 * Helpers shared by the panel tests, each a stateless function over the widgets, images, menus or
 * requests it is given. The widget lookups search a root's children by object name and check
 * visibility relative to that root, so hidden copies of a part are passed over. The palettes are
 * plain values a test installs with QApplication::setPalette and restores itself. The colour
 * helpers read a grabbed image: commonColor finds the background under a text, and inkContrast
 * measures that text's strongest pixel against it.
 */
#include "PanelTestHelpers.h"

#include "app/panel/ClampedText.h"
#include "platform/PanelColors.h"

#include <QHash>
#include <QSet>

namespace vantry::panelTest {

bool inView(QWidget *root, const QString &name)
{
    // visible() returns the first child of this name that would show with root, so a hidden
    // duplicate of the same name is skipped.
    QWidget *part = visible(root, name);
    if (!part)
        return false;
    const QRect area(part->mapTo(root, QPoint()), part->size());
    // childAt returns the deepest widget under the centre. A child of the part counts as the part,
    // and any other widget there means something covers it.
    QWidget *hit = root->childAt(area.center());
    // The whole rectangle must also lie inside root, so a part half out of view fails even when
    // its centre can be clicked.
    return root->rect().contains(area) && (hit == part || part->isAncestorOf(hit));
}

QStringList shownScrollBars(QWidget *root)
{
    QStringList bars;
    // A bar that is shown but has an empty size takes no room and is not counted.
    for (const QScrollBar *bar : root->findChildren<QScrollBar *>())
        if (bar->isVisible() && !bar->size().isEmpty())
            bars << bar->parentWidget()->parentWidget()->objectName();
    return bars;
}

QScrollBar *shownScrollBar(QWidget *root)
{
    // Only vertical bars count, and the first in findChildren's order wins when several are shown.
    for (QScrollBar *bar : root->findChildren<QScrollBar *>())
        if (bar->orientation() == Qt::Vertical && bar->isVisible() && !bar->size().isEmpty())
            return bar;
    return nullptr;
}

QPalette darkPalette()
{
    // The shades of bevels and frames derived from the button and window colours, as a theme's own would be.
    QPalette p(QColor(0x31, 0x36, 0x3b), QColor(0x2a, 0x2e, 0x32));
    const QColor text(0xfc, 0xfc, 0xfc);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText,
             QPalette::HighlightedText, QPalette::ToolTipText })
        p.setColor(role, text);
    p.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    p.setColor(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    p.setColor(QPalette::LinkVisited, QColor(0x9b, 0x59, 0xb6));
    // The placeholder is the text colour at half opacity, so it reads fainter than typed text on
    // the same base.
    p.setColor(QPalette::PlaceholderText, PanelColors::withOpacity(text, 0.5));
    const QColor disabled(0x6e, 0x71, 0x73);
    // Only these three roles get a disabled colour. Every other disabled role keeps what the
    // two-colour constructor derived.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

namespace {

// A desktop theme's palette from its main colours, the shades of bevels and frames derived from the button and
// window colours as a theme's own would be.
QPalette themePalette(const QColor &window, const QColor &text, const QColor &base, const QColor &highlight,
    const QColor &highlightedText, const QColor &link)
{
    // Button and window share one colour here, so every derived bevel shade comes from the window
    // colour.
    QPalette p(window, window);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText })
        p.setColor(role, text);
    p.setColor(QPalette::Base, base);
    // AlternateBase equals Base, so alternating rows in these palettes show no stripes.
    p.setColor(QPalette::AlternateBase, base);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    p.setColor(QPalette::Link, link);
    p.setColor(QPalette::PlaceholderText, PanelColors::withOpacity(text, 0.5));
    return p;
}

} // namespace

QPalette darkerPalette()
{
    // qt6ct's "darker" window, selection and link colours; its white text softened and its lists (#3d3d3d) lifted,
    // as a user's variant of it would.
    return themePalette(QColor(0x22, 0x20, 0x20), QColor(0xe0, 0xe0, 0xe0), QColor(0x45, 0x45, 0x45),
        QColor(0x12, 0x60, 0x8a), QColor(0xf9, 0xf9, 0xf9), QColor(0x09, 0x86, 0xd3));
}

QPalette palePalette()
{
    return themePalette(QColor(0xf4, 0xf4, 0xf4), QColor(0x5c, 0x5c, 0x5c), QColor(0xff, 0xff, 0xff),
        QColor(0x52, 0x94, 0xe2), QColor(0x30, 0x30, 0x30), QColor(0x4d, 0x9d, 0xe0));
}

QColor commonColor(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    // The area is clipped to the image first, so only pixels that exist are counted. An area
    // wholly outside leaves no counts, and the result is the initial value of common.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    int most = 0;
    // Ties (rows of a gradient) go to the lower value, not to the hash's order, which changes from run to run.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // For example, if two colours are each seen 10 times, the one with the smaller packed
        // value wins, whichever the hash visits first.
        if (it.value() > most || (it.value() == most && it.key() < common)) {
            most = it.value();
            common = it.key();
        }
    }
    return QColor::fromRgb(common);
}

double inkContrast(const QImage &image, const QRect &area, const QColor &background)
{
    // Only distinct values matter for a maximum, so a set avoids measuring the same colour again
    // for every pixel.
    QSet<QRgb> seen;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            seen.insert(image.pixel(x, y));
    // An area with no pixels returns this starting value of 1.
    double best = 1;
    for (const QRgb pixel : std::as_const(seen))
        best = std::max(best, PanelColors::contrastRatio(QColor::fromRgb(pixel), background));
    return best;
}

QStringList bannerTexts(QWidget *root, const QString &name)
{
    QStringList out;
    for (auto *w : root->findChildren<QWidget *>(name)) {
        if (!w->isVisibleTo(root))
            continue;
        // Only a child named bannerText is read. A banner without one adds nothing, so the list
        // can be shorter than the number of visible banners.
        if (auto *text = w->findChild<ClampedText *>(u"bannerText"_qs))
            out << text->text();
    }
    return out;
}

QStringList menuItems(QMenu *menu)
{
    QStringList out;
    // For example, a disabled action titled Deploy gives "Deploy (off)", and a separator gives "-"
    // whatever its text.
    for (QAction *action : menu->actions())
        out << (action->isSeparator() ? u"-"_qs : action->text() + (action->isEnabled() ? QString() : u" (off)"_qs));
    return out;
}

QAction *item(QMenu *menu, const QString &title)
{
    // Titles must match exactly, including any ellipsis character. The first match wins, and no
    // match gives null.
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

QMessageBox *alert()
{
    // The alert is searched among top-level widgets because it is its own window. A box of this
    // name that is already hidden, such as one just answered, is ignored.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->objectName() == u"confirmDestructiveAction")
            if (box->isVisible())
                return box;
    return nullptr;
}

QJsonArray array(std::initializer_list<QJsonObject> objects)
{
    QJsonArray out;
    for (const QJsonObject &o : objects)
        out.append(o);
    return out;
}

int posts(const FakePloiServer &ploi)
{
    int count = 0;
    // Each request whose method is POST adds one, since the bool converts to 0 or 1.
    for (const FakeRequest &request : ploi.requests())
        count += request.method == "POST";
    return count;
}

} // namespace vantry::panelTest
