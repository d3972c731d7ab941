#pragma once

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QUrl>
#include <QWidget>

#include "support/FakePloiServer.h"

#include <initializer_list>

namespace vantry::panelTest {

template<typename T = QWidget> T *visible(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

// Whether the part lies wholly inside `root` with nothing over it, so a click there reaches it.
bool inView(QWidget *root, const QString &name);
// The scroll bars on show in `root`, named by the objects they scroll.
QStringList shownScrollBars(QWidget *root);
// The first vertical scroll bar on show in `root`, if any.
QScrollBar *shownScrollBar(QWidget *root);
// A dark palette such as a dark desktop theme sets (Breeze Dark's colours).
QPalette darkPalette();
// A dark palette whose lists are lighter than the window, with soft grey text (qt6ct's "darker" scheme, softened).
QPalette darkerPalette();
// A light palette with paler colours: grey text, a light link blue, a mid-blue accent under dark highlighted text.
QPalette palePalette();
// The colour most pixels of `area` have: the background under a text.
QColor commonColor(const QImage &image, const QRect &area);
// The highest contrast a pixel of `area` has against `background`: the ink of a text, however it is anti-aliased.
double inkContrast(const QImage &image, const QRect &area, const QColor &background);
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
