#include "PanelTestHelpers.h"

#include "app/panel/ClampedText.h"
#include "platform/PanelColors.h"

#include <QHash>
#include <QSet>

namespace vantry::panelTest {

bool inView(QWidget *root, const QString &name)
{
    QWidget *part = visible(root, name);
    if (!part)
        return false;
    const QRect area(part->mapTo(root, QPoint()), part->size());
    QWidget *hit = root->childAt(area.center());
    return root->rect().contains(area) && (hit == part || part->isAncestorOf(hit));
}

QStringList shownScrollBars(QWidget *root)
{
    QStringList bars;
    for (const QScrollBar *bar : root->findChildren<QScrollBar *>())
        if (bar->isVisible() && !bar->size().isEmpty())
            bars << bar->parentWidget()->parentWidget()->objectName();
    return bars;
}

QScrollBar *shownScrollBar(QWidget *root)
{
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
    p.setColor(QPalette::PlaceholderText, PanelColors::withOpacity(text, 0.5));
    const QColor disabled(0x6e, 0x71, 0x73);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QColor commonColor(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return QColor::fromRgb(common);
}

double inkContrast(const QImage &image, const QRect &area, const QColor &background)
{
    QSet<QRgb> seen;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            seen.insert(image.pixel(x, y));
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
        if (auto *text = w->findChild<ClampedText *>(u"bannerText"_qs))
            out << text->text();
    }
    return out;
}

QStringList menuItems(QMenu *menu)
{
    QStringList out;
    for (QAction *action : menu->actions())
        out << (action->isSeparator() ? u"-"_qs : action->text() + (action->isEnabled() ? QString() : u" (off)"_qs));
    return out;
}

QAction *item(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

QMessageBox *alert()
{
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
    for (const FakeRequest &request : ploi.requests())
        count += request.method == "POST";
    return count;
}

} // namespace vantry::panelTest
