#include "PanelTestHelpers.h"

#include "app/panel/ClampedText.h"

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
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    p.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Text, QColor(0xf2, 0xf2, 0xf2));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xf2, 0xf2, 0xf2));
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    return p;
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
