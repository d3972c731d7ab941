/*
 * Drives PloiClient against local fake servers to pin down how failures reach the caller. The
 * areas covered are HTTP statuses mapped to PloiAPIError, Retry-After parsing, transport failures
 * and time-outs, body size caps, quiet aborts, refusal of unsendable tokens, same-origin redirects
 * and the contents of the debug log. Each test builds a client on the shared
 * QNetworkAccessManager, wraps one call in Run and waits for it. It then checks the error, mostly
 * by comparing against the describe text of the expected error. The logging test swaps the global
 * category filter and message handler for one request and restores both before asserting.
 */
#include "ClientTestSupport.h"
#include "kit/ploi/ApiToken.h"
#include "kit/ploi/PloiClient.h"
#include "support/ChunkedBodyServer.h"
#include "support/FakePloiServer.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <cmath>

using namespace vantry;

namespace {

// A fixed token, so tests can check that it reaches the allowed origin and never reaches the log.
const QString token = QStringLiteral("tok-3f9a");

// Messages of the vantry.api category captured during theLogCarriesNoTokenNorBody. The list is
// cleared before the capture starts.
QStringList g_apiLog;
// The filter that was installed before enableApiDebug. It is chained so other categories keep
// their configuration, and it is reinstalled afterwards.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

// Turns the API category's debug output on whatever QT_LOGGING_RULES says.
void enableApiDebug(QLoggingCategory *category)
{
    if (g_previousFilter) // still unknown while installFilter runs this over every category
        g_previousFilter(category);
    // This runs after the chained filter, so its setting is the last word for this one category.
    if (qstrcmp(category->categoryName(), "vantry.api") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// Keeps API messages and swallows everything else, since the previous handler is never called
// while this one is installed.
void captureApiLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "vantry.api") == 0)
        g_apiLog.append(message);
}

} // namespace

class PloiClientFailureTest : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

private Q_SLOTS:
    void statusesMapToErrors_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QByteArray>("expected");

        using F = FakePloiServer;
        const auto forbidden = [](std::optional<QString> m) { return describe(PloiAPIError::makeForbidden(m)); };
        const auto limited = [](std::optional<double> s) { return describe(PloiAPIError::makeRateLimited(s)); };
        // 401 ignores the body.
        QTest::newRow("401 whatever it says")
            << F::json(401, R"({"error":"bad token"})") << describe(PloiAPIError::makeUnauthorized());
        // 403 takes error before message and keeps an empty string. It gives nullopt when the body
        // is empty or not JSON, or when error has the wrong type, even if message is text.
        QTest::newRow("403 error") << F::json(403, R"({"error":"Missing scope: Manage servers"})")
                                   << forbidden(u"Missing scope: Manage servers"_qs);
        QTest::newRow("403 message") << F::json(403, R"({"message":"m"})") << forbidden(u"m"_qs);
        QTest::newRow("403 error wins over message")
            << F::json(403, R"({"message":"m","error":"e"})") << forbidden(u"e"_qs);
        QTest::newRow("403 empty message kept") << F::json(403, R"({"message":""})") << forbidden(u""_qs);
        QTest::newRow("403 neither") << F::json(403, "{}") << forbidden(std::nullopt);
        QTest::newRow("403 empty body") << F::empty(403) << forbidden(std::nullopt);
        QTest::newRow("403 message of the wrong type")
            << F::json(403, R"({"message":"m","error":7})") << forbidden(std::nullopt);
        QTest::newRow("403 HTML") << F::notJson(403) << forbidden(std::nullopt);
        QTest::newRow("422 message") << F::json(422, R"({"message":"The given data was invalid."})")
                                     << describe(PloiAPIError::makeRejected(u"The given data was invalid."_qs));
        QTest::newRow("422 empty") << F::empty(422) << describe(PloiAPIError::makeRejected(std::nullopt));
        // 429 keeps Retry-After only as a finite, non-negative number of seconds, fractions
        // included. A date, inf, an overflowing value or a negative one leaves the delay unknown.
        QTest::newRow("429 Retry-After 120") << F::json(429, "{}").withHeader("Retry-After", "120") << limited(120);
        QTest::newRow("429 Retry-After 1.5") << F::json(429, "{}").withHeader("Retry-After", "1.5") << limited(1.5);
        QTest::newRow("429 no Retry-After") << F::json(429, "{}") << limited(std::nullopt);
        QTest::newRow("429 HTTP date") << F::json(429, "{}").withHeader("Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT")
                                       << limited(std::nullopt);
        QTest::newRow("429 inf") << F::json(429, "{}").withHeader("Retry-After", "inf") << limited(std::nullopt);
        QTest::newRow("429 1e400") << F::json(429, "{}").withHeader("Retry-After", "1e400") << limited(std::nullopt);
        QTest::newRow("429 negative Retry-After")
            << F::json(429, "{}").withHeader("Retry-After", "-5") << limited(std::nullopt);
        // Apart from 401, 403, 422, 429 and 503, an error status is a plain server error carrying
        // its code, whatever the body says.
        QTest::newRow("407 is a status like any other")
            << F::json(407, R"({"message":"x"})") << describe(PloiAPIError::makeServer(407));
        QTest::newRow("503") << F::json(503, R"({"message":"Down"})") << describe(PloiAPIError::makeMaintenance());
        QTest::newRow("404") << F::json(404, "{}") << describe(PloiAPIError::makeServer(404));
        QTest::newRow("500") << F::notJson(500) << describe(PloiAPIError::makeServer(500));
        QTest::newRow("502") << F::empty(502) << describe(PloiAPIError::makeServer(502));
        QTest::newRow("400") << F::json(400, R"({"message":"x"})") << describe(PloiAPIError::makeServer(400));
        // A 2xx body that is not a valid page envelope is an invalid response, not a decoding of
        // zero servers.
        QTest::newRow("2xx not JSON") << F::notJson(200) << describe(PloiAPIError::makeInvalidResponse());
        QTest::newRow("2xx malformed JSON") << F::malformedJson(200) << describe(PloiAPIError::makeInvalidResponse());
        QTest::newRow("2xx page without data")
            << F::json(200, R"({"meta":{"last_page":1}})") << describe(PloiAPIError::makeInvalidResponse());
        QTest::newRow("2xx data not a list")
            << F::json(200, R"({"data":{"id":1}})") << describe(PloiAPIError::makeInvalidResponse());
    }

    void statusesMapToErrors()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QByteArray, expected);

        FakePloiServer server;
        server.on("GET", "/api/servers", answer);
        PloiClient client(token, server.baseURL(), &m_network);
        Run<QList<Server>> run(client.servers());
        QVERIFY(run.wait());
        QCOMPARE(outcome(run), expected);
    }

    void retryAfterIsAPlainNumberOfSeconds_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<double>>("seconds");

        // The value must be a complete decimal number, optionally with a fraction and an exponent.
        // Surrounding spaces, a unit, a date, nan or infinity give nullopt.
        QTest::newRow("whole") << QByteArray("30") << std::optional(30.0);
        QTest::newRow("fraction") << QByteArray("1.5") << std::optional(1.5);
        QTest::newRow("exponent") << QByteArray("2e1") << std::optional(20.0);
        QTest::newRow("zero") << QByteArray("0") << std::optional(0.0);
        // Negative values are refused, but -0 reads as 0.
        QTest::newRow("negative") << QByteArray("-3") << std::optional<double>();
        QTest::newRow("negative zero") << QByteArray("-0") << std::optional(0.0);
        QTest::newRow("empty") << QByteArray() << std::optional<double>();
        QTest::newRow("leading space") << QByteArray(" 30") << std::optional<double>();
        QTest::newRow("trailing space") << QByteArray("30 ") << std::optional<double>();
        QTest::newRow("unit") << QByteArray("30s") << std::optional<double>();
        QTest::newRow("HTTP date") << QByteArray("Fri, 31 Dec 1999 23:59:59 GMT") << std::optional<double>();
        QTest::newRow("nan") << QByteArray("nan") << std::optional<double>();
        QTest::newRow("infinity") << QByteArray("infinity") << std::optional<double>();
        // 9.3e18 seconds lies beyond the signed 64-bit range of about 9.22e18 in either direction
        // and is refused, as is 1e400, which overflows a double.
        QTest::newRow("beyond 64-bit seconds") << QByteArray("9.3e18") << std::optional<double>();
        QTest::newRow("below 64-bit seconds") << QByteArray("-9.3e18") << std::optional<double>();
        QTest::newRow("overflows a double") << QByteArray("1e400") << std::optional<double>();
    }

    void retryAfterIsAPlainNumberOfSeconds()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<double>, seconds);
        QCOMPARE(PloiClient::parseRetryAfter(value), seconds);
    }

    void transfersThatFailAreTransportErrors()
    {
        FakePloiServer server;
        server.on("GET", "/api/servers", FakePloiServer::closeMidBody());
        PloiClient client(token, server.baseURL(), &m_network);
        Run<QList<Server>> run(client.servers());
        QVERIFY(run.wait());
        // A connection dropped mid-body surfaces as a transport error with a user message, not as
        // a status or parse error.
        QVERIFY(run.error());
        QCOMPARE(run.error()->kind(), PloiAPIError::transport);
        QVERIFY(!run.error()->userMessage().isEmpty());
    }

    void aConnectionRefusedIsATransportError()
    {
        quint16 closedPort = 0;
        {
            // The probe listens on a free port and releases it at the end of the block, leaving a
            // port where connections are refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        PloiClient client(token, QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(closedPort)), &m_network);
        Run<QList<Server>> run(client.servers());
        QVERIFY(run.wait());
        QVERIFY(run.error());
        QCOMPARE(run.error()->kind(), PloiAPIError::transport);
        QVERIFY(run.error()->userMessage().contains(u"refused"_qs, Qt::CaseInsensitive));
    }

    void aSilentServerTimesOut()
    {
        FakePloiServer server;
        server.on("GET", "/api/servers/1/sites", FakePloiServer::neverAnswer());
        // The fourth argument, 200 ms, is the transfer time-out. neverAnswer keeps the exchange
        // silent, so that time-out is what ends the request.
        PloiClient client(token, server.baseURL(), &m_network, std::chrono::milliseconds(200));
        Run<QList<Site>> run(client.sites(1));
        QVERIFY(run.wait(5000));
        QCOMPARE(outcome(run), describe(PloiAPIError::makeTransport(u"The request timed out."_qs)));
    }

    void aTrickledBodyMeetsTheDeadline()
    {
        // A byte every 20 ms never lets the 30 s transfer timeout fire; only the deadline ends the request.
        FakePloiServer server;
        server.on("GET", "/api/servers/1/sites", FakePloiServer::page({}).withTrickle(20));
        // The fifth argument, 300 ms, is the overall deadline for the request; the transfer
        // time-out keeps its default.
        PloiClient client(token, server.baseURL(), &m_network, PloiClient::defaultTransferTimeout,
            std::chrono::milliseconds(300));
        Run<QList<Site>> run(client.sites(1));
        QVERIFY(run.wait());
        QCOMPARE(outcome(run), describe(PloiAPIError::makeTransport(u"The request timed out."_qs)));
    }

    void oversizedBodiesAreRefused_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("refused");

        constexpr qsizetype cap = 1000;
        // Builds a valid empty page of exactly size bytes by filling the padding string. The frame
        // is 24 bytes and the filler goes in at offset 22, between the two quotes, so pageOf(1000)
        // adds 976 x characters.
        const auto pageOf = [](qsizetype size) {
            const QByteArray frame = R"({"data":[],"padding":""})";
            return QByteArray(frame).insert(frame.size() - 2, QByteArray(size - frame.size(), 'x'));
        };
        // Declared too large: refused at the head, long before the trickled body could end.
        QTest::newRow("by its Content-Length") << FakePloiServer::json(200, pageOf(cap + 1)).withTrickle(50) << true;
        // Without a Content-Length the client can only count. The cap applies to error bodies too,
        // and a body of exactly the cap is accepted, so the limit is inclusive.
        QTest::newRow("counted while reading")
            << FakePloiServer::json(200, pageOf(cap + 1)).withoutLength() << true;
        QTest::newRow("an error body too") << FakePloiServer::json(500, pageOf(cap * 4)).withoutLength() << true;
        QTest::newRow("exactly at the cap") << FakePloiServer::json(200, pageOf(cap)).withoutLength() << false;
    }

    void oversizedBodiesAreRefused()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, refused);

        FakePloiServer server;
        server.on("GET", "/api/servers", answer);
        // The sixth argument is the body cap in bytes, matching cap in the data rows.
        PloiClient client(token, server.baseURL(), &m_network, PloiClient::defaultTransferTimeout,
            PloiClient::defaultRequestDeadline, 1000);
        Run<QList<Server>> run(client.servers());
        QVERIFY(run.wait());
        if (!refused) {
            QCOMPARE(outcome(run), QByteArray("ok"));
            return;
        }
        QVERIFY(run.error());
        QCOMPARE(run.error()->kind(), PloiAPIError::transport);
        QVERIFY2(run.error()->userMessage().startsWith(u"Ploi's response is too large to read"_qs),
            qPrintable(run.error()->userMessage()));
    }

    void anEndlessBodyIsRefusedAsItArrives_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("POST") << QByteArray("POST"); // Qt starts a POST's transfer one turn of the loop later
    }

    void anEndlessBodyIsRefusedAsItArrives()
    {
        QFETCH(QByteArray, method);

        // A body without a length keeps coming on an open connection, as fast as the client takes it. It must be
        // counted as it arrives and refused at the cap, not gathered by Qt while the client hears nothing (which,
        // given a large enough cap, lets the server send far more before the client can tell).
        constexpr qint64 mib = 1024 * 1024;
        constexpr qint64 cap = 16 * mib;
        ChunkedBodyServer server(8 * cap, ChunkedBodyServer::End::never);
        PloiClient client(token, server.baseURL(), &m_network, PloiClient::defaultTransferTimeout,
            PloiClient::defaultRequestDeadline, cap);
        QByteArray result;
        if (method == "GET") {
            Run<QList<Server>> run(client.servers());
            QVERIFY(run.wait());
            result = outcome(run);
        } else {
            Run<QString> run(client.rebootServer(1));
            QVERIFY(run.wait());
            result = outcome(run);
        }
        // The 16 MiB in the message comes from the cap given to the client. The same error is
        // expected for the GET and the POST.
        QCOMPARE(
            result, describe(PloiAPIError::makeTransport(u"Ploi's response is too large to read (over 16 MiB)."_qs)));
        // Past the cap, only what Qt may hold unread and what the sockets buffer.
        QVERIFY2(server.bytesSent() < cap + 16 * mib,
            qPrintable(QStringLiteral("%1 MiB were sent").arg(double(server.bytesSent()) / mib, 0, 'f', 1)));
    }

    void abortedRequestsAreQuiet_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("transferTimeoutMs");

        // Only the row that is about the time-out gets a short one: on a loaded machine 200 ms can pass before the
        // server has even read the request, which would end the other rows the wrong way.
        const int patient = int(PloiClient::defaultTransferTimeout.count());
        // Every row shares the 1000-byte cap set in the test. The refused row sends 4000 spaces
        // without a length, so only counting the body stops it.
        QTest::newRow("timed out") << FakePloiServer::neverAnswer() << false << u"The request timed out."_qs << 200;
        QTest::newRow("cancelled") << FakePloiServer::neverAnswer() << true << u"The request was cancelled."_qs
                                   << patient;
        QTest::newRow("refused") << FakePloiServer::json(200, QByteArray(4000, ' ')).withoutLength() << false
                                 << u"Ploi's response is too large to read"_qs << patient;
    }

    void abortedRequestsAreQuiet()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        QFETCH(int, transferTimeoutMs);

        // An aborted reply is closed; reading it anyway makes Qt complain on stderr.
        QTest::failOnWarning(QRegularExpression(u"device not open"_qs));
        FakePloiServer server;
        server.on("GET", "/api/servers", answer);
        // The cancelled row requests a stop once the server reports the request as received, so
        // the abort comes while the reply is outstanding.
        std::stop_source stop;
        if (cancel)
            connect(&server, &FakePloiServer::requestReceived, this, [&stop] { stop.request_stop(); });
        PloiClient client(token, server.baseURL(), &m_network, std::chrono::milliseconds(transferTimeoutMs),
            PloiClient::defaultRequestDeadline, 1000);
        Run<QList<Server>> run(client.servers(stop.get_token()));
        QVERIFY(run.wait());
        QVERIFY(run.error());
        QVERIFY2(run.error()->userMessage().startsWith(message), qPrintable(run.error()->userMessage()));
    }

    void aTokenWithControlCharactersIsNeverSent_data()
    {
        QTest::addColumn<QString>("typed");
        // Every token holds a control character; CR LF could add a header. The client must fail
        // with the unsendable-token error before connecting, so the server logs nothing.
        QTest::newRow("line break adding a header") << u"tok-3f9a\r\nX-Injected: 1"_qs;
        QTest::newRow("line feed") << u"tok\n3f9a"_qs;
        QTest::newRow("tab") << u"tok\t3f9a"_qs;
        QTest::newRow("NUL") << QString(u"tok\0003f9a"_qs);
        QTest::newRow("DEL") << u"tok\u007f3f9a"_qs;
    }

    void aTokenWithControlCharactersIsNeverSent()
    {
        QFETCH(QString, typed);
        FakePloiServer server;
        PloiClient client(typed, server.baseURL(), &m_network);
        Run<QList<Server>> run(client.servers());
        QVERIFY(run.wait());
        QCOMPARE(outcome(run), describe(ApiToken::unsendableError()));
        QCOMPARE(server.requestCount(), 0);
    }

    void aFailedTLSHandshakeSendsNothing()
    {
        FakePloiServer server; // plain HTTP: the handshake cannot succeed
        QUrl url = server.baseURL();
        url.setScheme(u"https"_qs);
        PloiClient client(token, url, &m_network);
        Run<QList<Server>> run(client.servers());
        QVERIFY(run.wait());
        QVERIFY(run.error());
        QCOMPARE(run.error()->kind(), PloiAPIError::transport);
        // The failed handshake is a transport error, and no request reaches the server, so the
        // token is never sent in the clear.
        QCOMPARE(server.requestCount(), 0);
    }

    void redirectsStayOnTheSameOrigin()
    {
        FakePloiServer server;
        FakePloiServer elsewhere;
        const QByteArray page = FakePloiServer::page({ QJsonObject { { u"id"_qs, 1 }, { u"name"_qs, u"a"_qs } } }).body;
        // The first redirect stays on the same host and port and is followed with the
        // Authorization header. The second points at a server on another port, which counts as
        // another origin; it must fail as a transport error with nothing sent there.
        server.on("GET", "/api/servers", FakePloiServer::redirect(302, server.url("/api/v2/servers")));
        server.on("GET", "/api/v2/servers", FakePloiServer::json(200, page));
        server.on("GET", "/api/servers/1/sites", FakePloiServer::redirect(302, elsewhere.url("/api/servers/1/sites")));
        elsewhere.setFallback(FakePloiServer::json(200, page));
        PloiClient client(token, server.baseURL(), &m_network);

        Run<QList<Server>> sameOrigin(client.servers());
        QVERIFY(sameOrigin.wait());
        QCOMPARE(outcome(sameOrigin), QByteArray("ok"));
        QCOMPARE(
            server.requests("GET", "/api/v2/servers").value(0).header("Authorization"), "Bearer " + token.toUtf8());

        Run<QList<Site>> otherPort(client.sites(1));
        QVERIFY(otherPort.wait());
        QVERIFY(otherPort.error());
        QCOMPARE(otherPort.error()->kind(), PloiAPIError::transport);
        QCOMPARE(elsewhere.requestCount(), 0); // the token never reached the other origin
    }

    void theLogCarriesNoTokenNorBody()
    {
        FakePloiServer server;
        const QByteArray secretBody = R"({"message":"secret-body-text","error":"secret-error-text"})";
        server.on("GET", "/api/servers", FakePloiServer::json(422, secretBody));
        PloiClient client(token, server.baseURL(), &m_network);

        g_apiLog.clear();
        // installFilter returns the filter it replaces, which enableApiDebug chains to. Both the
        // handler and the filter are restored before QVERIFY can return early and leave them
        // installed.
        g_previousFilter = QLoggingCategory::installFilter(enableApiDebug);
        const QtMessageHandler previous = qInstallMessageHandler(captureApiLog);
        Run<QList<Server>> run(client.servers());
        const bool finished = run.wait();
        qInstallMessageHandler(previous);
        QLoggingCategory::installFilter(g_previousFilter);
        QVERIFY(finished);

        // One line for the request. It names the method, the path and the status, and it contains
        // neither the token nor the body's message or error text.
        QCOMPARE(g_apiLog.size(), 1);
        QVERIFY2(g_apiLog.first().contains(u"GET"_qs) && g_apiLog.first().contains(u"servers"_qs)
                && g_apiLog.first().contains(u"422"_qs),
            qPrintable(g_apiLog.first()));
        for (const QString &forbidden : { token, u"secret-body-text"_qs, u"secret-error-text"_qs })
            QVERIFY(!g_apiLog.first().contains(forbidden));
    }
};

QTEST_GUILESS_MAIN(PloiClientFailureTest)
#include "PloiClientFailureTest.moc"
