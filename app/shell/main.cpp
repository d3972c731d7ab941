#include "app/panel/MenuContentView.h"
#include "app/panel/NoticeView.h"
#include "app/panel/PanelList.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/TrayItem.h"
#include "app/shell/VantryApp.h"
#include "kit/ploi/LogExcerpt.h"
#include "kit/store/ServerStore.h"
#include "platform/BundleInfo.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "platform/SymbolIcon.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QStyle>
#include <QThreadPool>

using namespace vantry;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantry"));
    QApplication::setApplicationDisplayName(
        BundleInfo::value(QStringLiteral("CFBundleDisplayName")).value_or(QStringLiteral("Vantry")));
    QApplication::setApplicationVersion(
        BundleInfo::value(QStringLiteral("CFBundleShortVersionString")).value_or(QString()));
    QApplication::setDesktopFileName(BundleInfo::identifier());
    // The tray item keeps the application alive while no window is open.
    QApplication::setQuitOnLastWindowClosed(false);

    const bool atLogin = LoginItem::isLoginStart(QApplication::arguments());
    SingleInstance instance;
    // A start with the session finds one running when the session manager has restored it: nothing to show then.
    if (instance.signalRunningInstance(!atLogin))
        return 0;
    instance.listen();

    // The deploy-log patterns take about 10 ms to compile: done on another core while the panel is built, the first
    // listing with a failed deploy need not wait for them.
    QThreadPool::globalInstance()->start([] {
        LogExcerpt::failurePattern();
        LogExcerpt::noisePattern();
    });

    SymbolIcon::ensureTheme();
    SymbolIcon::setStandardIconProvider(
        [](int pixmap) { return QApplication::style()->standardIcon(QStyle::StandardPixmap(pixmap)); });

    VantryApp app(
        { .arguments = QApplication::arguments(), .openURL = [](const QUrl &url) { Workspace::openURL(url); } });

    auto *content = new MenuContentView(app.store(), app.defaults());
    TrayItem tray(app.store(), content);
    app.connectPanel(*content, tray);
    QObject::connect(&instance, &SingleInstance::activationRequested, &tray, &TrayItem::showPanel);
    // A knob for end-to-end runs, which cannot wait for a tray that never comes as long as a login does.
    if (const auto wait = app.defaults().object(QStringLiteral("VantryTrayWaitSeconds")))
        tray.setTrayWait(int(wait->toDouble() * 1000));
    tray.show(atLogin ? TrayItem::Start::atLogin : TrayItem::Start::byHand);

    return application.exec();
}
