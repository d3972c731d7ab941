/*
 * Serves a chunked HTTP body from a thread with its own event loop. The constructor starts the
 * thread and blocks on a promise until the listening port is known. The loop then runs until the
 * destructor quits it and waits. Each connection answers once its request headers are complete,
 * then writes space-filled pieces whenever written bytes leave room in the socket. The atomic
 * counter lets the test thread read progress while serving goes on.
 */
#include "ChunkedBodyServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <future>

namespace vantry {

namespace {

constexpr qsizetype pieceBytes = 64 * 1024;
// The socket may hold so much before the server writes more: a few pieces, so the client sets the pace.
constexpr qint64 aheadBytes = 4 * pieceBytes;

QByteArray chunk(const QByteArray &data)
{
    // The size is in hex, so the ten-byte opening text becomes "a\r\n{"data": [\r\n".
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace

class ChunkedBodyServer::Thread : public QThread
{
public:
    Thread(qint64 bodyBytes, End end)
        : m_bodyBytes(bodyBytes)
        , m_end(end)
    {
    }

    std::promise<quint16> port;
    std::atomic<qint64> sent { 0 };

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("ChunkedBodyServer: cannot listen on 127.0.0.1: %s", qPrintable(server.errorString()));
        // The port is set before exec(), so the constructor's wait ends as soon as the server
        // listens.
        port.set_value(server.serverPort());
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                serve(socket);
        });
        exec();
    }

private:
    void serve(QTcpSocket *socket)
    {
        // A small kernel buffer too, so little more is sent than the client has taken.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(aheadBytes));
        const QByteArray first = R"({"data": [)";
        const QByteArray filler = chunk(QByteArray(pieceBytes, ' '));
        auto request = std::make_shared<QByteArray>();
        auto bodySent = std::make_shared<qint64>(0);
        const auto pump = [this, socket, filler, bodySent] {
            // Whole pieces are counted, so the body can overshoot. With bodyBytes 100000, pieces
            // go out at 0 and 65536 and stop at 131072.
            while (socket->bytesToWrite() < aheadBytes && *bodySent < m_bodyBytes) {
                socket->write(filler);
                *bodySent += pieceBytes;
                sent += pieceBytes;
                // This is reached once, because the loop ends right after. With End::never nothing
                // follows and the connection stays open.
                if (*bodySent >= m_bodyBytes && m_end == End::lastChunk) {
                    socket->write("0\r\n\r\n");
                    socket->disconnectFromHost();
                }
            }
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, first, request, pump] {
            // The check comes before appending, so only the read that first completes the header
            // block answers. Later reads are only collected.
            const bool started = request->contains("\r\n\r\n");
            *request += socket->readAll();
            if (started || !request->contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                          "Connection: close\r\n\r\n"
                + chunk(first));
            // Only the opening JSON text counts, not the headers or chunk framing.
            sent += first.size();
            pump();
        });
        // Each drain of the socket's buffer refills it up to aheadBytes.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        // The lambdas are bound to the socket as context, so they go with it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    const qint64 m_bodyBytes;
    const End m_end;
};

ChunkedBodyServer::ChunkedBodyServer(qint64 bodyBytes, End end)
    : m_thread(std::make_unique<Thread>(bodyBytes, end))
{
    std::future<quint16> port = m_thread->port.get_future();
    m_thread->start();
    // This blocks until run() has listened.
    m_port = port.get();
}

ChunkedBodyServer::~ChunkedBodyServer()
{
    // The thread's loop is ended and joined before the unique_ptr deletes it.
    m_thread->quit();
    m_thread->wait();
}

QUrl ChunkedBodyServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(m_port));
}

qint64 ChunkedBodyServer::bytesSent() const
{
    return m_thread->sent;
}

} // namespace vantry
