#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vantry {

// One running application per user: a later start hands over to the running one and ends.
// The meeting point is a local socket in the user's runtime directory.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/com.corvanek.vantry.instance (the temporary folder with the user id when there is none).
    static QString defaultSocketPath();

    // Whether an instance runs, asking it to show itself when `activate`; true when one answered, so this one should
    // end.
    bool signalRunningInstance(bool activate = true) const;
    // Starts listening as the running instance; false when the socket cannot be made.
    bool listen();

Q_SIGNALS:
    // Another start asked this instance to come forward.
    void activationRequested();

private:
    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};

} // namespace vantry
