// The reference: the least a Qt Widgets tray application does at start — a tray icon and one window.
// Prints "painted" on standard error once the window's first frame is drawn.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint)) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this, [] { std::fprintf(stderr, "painted\n"); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QSystemTrayIcon tray(app.style()->standardIcon(QStyle::SP_ComputerIcon));
    tray.setToolTip(QStringLiteral("Bare"));
    tray.show();

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A window")));
    window.setFixedWidth(380);
    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.show();
    return app.exec();
}
