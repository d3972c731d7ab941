// The first click on the tray icon of a warm application: started in demo mode, its first listing arrived and the
// event loop idle, the panel is opened as a click opens it. Prints "click <ms>" once the panel's first frame is drawn.
// Run by bench_startup, which gives it a throwaway home and the offscreen platform.

#include "app/panel/MenuContentView.h"
#include "app/shell/TrayItem.h"
#include "app/shell/VantryApp.h"
#include "kit/store/ServerStore.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStyle>
#include <QTimer>

#include <cstdio>

using namespace vantry;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    SymbolIcon::ensureTheme();
    SymbolIcon::setStandardIconProvider(
        [](int pixmap) { return QApplication::style()->standardIcon(QStyle::StandardPixmap(pixmap)); });
    VantryApp app({ .arguments = { u"vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs }, .openURL = [](const QUrl &) {} });
    TrayItem tray(app.store(), new MenuContentView(app.store(), app.defaults()));

    QElapsedTimer clock;
    QObject::connect(&tray, &TrayItem::panelPainted, &application, [&] {
        std::printf("click %.2f\n", double(clock.nsecsElapsed()) / 1e6);
        application.quit();
    });
    // Warm: the first listing is in and whatever it started has settled.
    QObject::connect(
        &app.store(), &ServerStore::lastUpdatedChanged, &application,
        [&] {
            QTimer::singleShot(300, &application, [&] {
                clock.start();
                tray.togglePanel();
            });
        },
        Qt::SingleShotConnection);
    return application.exec();
}
