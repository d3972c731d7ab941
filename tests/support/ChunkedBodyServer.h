#pragma once

#include <QUrl>

#include <memory>

namespace vantry {

/**
 * Answers every request on 127.0.0.1 with 200 and a chunked JSON body (no Content-Length) of `bodyBytes`, written
 * from a thread of its own only as fast as the client reads it. So a client that reads without limit gets the body
 * as fast as the sockets pass it on, whatever its own thread is doing, while one that holds back stops the server.
 *
 *     ChunkedBodyServer server(64 * 1024 * 1024, ChunkedBodyServer::End::never);
 *     PloiClient client(token, server.baseURL(), &manager, …, maxBodyBytes);
 *     …
 *     QCOMPARE_LT(server.bytesSent(), …);
 */
class ChunkedBodyServer
{
public:
    enum class End {
        lastChunk, ///< the body ends with the last chunk and the connection closes
        never, ///< after `bodyBytes` the server goes silent with the connection open
    };

    ChunkedBodyServer(qint64 bodyBytes, End end);
    ~ChunkedBodyServer();
    ChunkedBodyServer(const ChunkedBodyServer &) = delete;
    ChunkedBodyServer &operator=(const ChunkedBodyServer &) = delete;

    /// http://127.0.0.1:<port>/api/
    QUrl baseURL() const;
    /// The body bytes handed to the sockets so far, on every connection: what the clients have read, plus what
    /// the sockets' buffers hold.
    qint64 bytesSent() const;

private:
    class Thread;
    std::unique_ptr<Thread> m_thread;
    quint16 m_port = 0;
};

} // namespace vantry
