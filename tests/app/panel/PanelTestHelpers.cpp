#include "PanelTestHelpers.h"

#include <QLabel>

namespace vantry::panelTest {

QStringList bannerTexts(QWidget *root, const QString &name)
{
    QStringList out;
    for (auto *w : root->findChildren<QWidget *>(name)) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto *label = w->findChild<QLabel *>(u"bannerText"_qs))
            out << label->text();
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
