#pragma once

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

#include "support/FakePloiServer.h"

#include <initializer_list>

namespace vantry::panelTest {

template <typename T = QWidget>
T *visible(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

// The texts of the visible banners of one kind.
QStringList bannerTexts(QWidget *root, const QString &name);
// Titles of a menu, "-" for a divider and a trailing " (off)" for a disabled item.
QStringList menuItems(QMenu *menu);
QAction *item(QMenu *menu, const QString &title);
// The open confirmation alert, if any.
QMessageBox *alert();
QJsonArray array(std::initializer_list<QJsonObject> objects);
int posts(const FakePloiServer &ploi);

// Catches the URLs the panel opens instead of starting a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace vantry::panelTest
