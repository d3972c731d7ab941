/*
 * Checks the user-facing text of each PloiAPIError case, how error values compare, and the
 * dashboard and API URLs. Data rows store a factory lambda rather than an error, and each test
 * slot calls it once per assertion, so every check works on a freshly built value. The messages
 * slot requires errorDescription, userMessage and what to give the same string, and the equality
 * slot checks both operand orders.
 */
#include "kit/ploi/PloiAPIError.h"
#include "kit/ploi/PloiClient.h"
#include "kit/ploi/PloiDashboard.h"

#include <QTest>

#include <functional>
#include <limits>

using namespace vantry;

using MakeError = std::function<PloiAPIError()>;
// Registers the factory type with Qt's meta-type system; without it QTest::addColumn<MakeError>
// and QFETCH could not store or read back the lambdas.
Q_DECLARE_METATYPE(MakeError)

class PloiErrorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messages_data()
    {
        QTest::addColumn<MakeError>("error");
        QTest::addColumn<QString>("message");

        QTest::newRow("unauthorized") << MakeError([] { return PloiAPIError::makeUnauthorized(); })
                                      << u"Ploi rejected the API token. Check it in Settings."_qs;
        QTest::newRow("forbidden, Ploi's text") << MakeError([] {
            return PloiAPIError::makeForbidden(u"This action is unauthorized. Missing scope: Manage servers"_qs);
        }) << u"This action is unauthorized. Missing scope: Manage servers"_qs;
        QTest::newRow("forbidden, none") << MakeError([] { return PloiAPIError::makeForbidden(std::nullopt); })
                                         << u"The API token is missing a required scope."_qs;
        // An explicitly empty string passes through as it is, giving an empty message instead of
        // the fallback text used for std::nullopt.
        QTest::newRow("forbidden, empty")
            << MakeError([] { return PloiAPIError::makeForbidden(QString()); }) << QString();
        QTest::newRow("rejected, text") << MakeError([] { return PloiAPIError::makeRejected(u"Bad"_qs); }) << u"Bad"_qs;
        QTest::newRow("rejected, none") << MakeError([] { return PloiAPIError::makeRejected(std::nullopt); })
                                        << u"Ploi rejected the request."_qs;
        QTest::newRow("rate limited, none")
            << MakeError([] { return PloiAPIError::makeRateLimited(std::nullopt); }) << u"Ploi rate limit reached."_qs;
        QTest::newRow("rate limited, 30") << MakeError([] { return PloiAPIError::makeRateLimited(30); })
                                          << u"Ploi rate limit reached. Retrying in 30s."_qs;
        // Fractional seconds are cut, not rounded: 30.9 shows as 30s and 0.4 as 0s.
        QTest::newRow("rate limited, 30.9 cut") << MakeError([] { return PloiAPIError::makeRateLimited(30.9); })
                                                << u"Ploi rate limit reached. Retrying in 30s."_qs;
        QTest::newRow("rate limited, 0.4") << MakeError([] { return PloiAPIError::makeRateLimited(0.4); })
                                           << u"Ploi rate limit reached. Retrying in 0s."_qs;
        // The cut goes toward zero, so -1.5 becomes -1, not -2, and a negative delay is printed
        // rather than rejected.
        QTest::newRow("rate limited, -1.5 toward zero") << MakeError([] { return PloiAPIError::makeRateLimited(-1.5); })
                                                        << u"Ploi rate limit reached. Retrying in -1s."_qs;
        QTest::newRow("maintenance") << MakeError([] { return PloiAPIError::makeMaintenance(); })
                                     << u"Ploi is in maintenance. Try again later."_qs;
        QTest::newRow("server 404") << MakeError([] { return PloiAPIError::makeServer(404); })
                                    << u"Ploi returned an error (404)."_qs;
        QTest::newRow("transport") << MakeError([] { return PloiAPIError::makeTransport(u"Connection refused"_qs); })
                                   << u"Connection refused"_qs;
        QTest::newRow("invalid response") << MakeError([] { return PloiAPIError::makeInvalidResponse(); })
                                          << u"Ploi sent a response Vantry could not read."_qs;
    }

    void messages()
    {
        QFETCH(MakeError, error);
        QFETCH(QString, message);
        QCOMPARE(error().errorDescription(), message);
        QCOMPARE(error().userMessage(), message);
        // what() returns bytes, so it is decoded as UTF-8 before being compared with the expected
        // message.
        QCOMPARE(QString::fromUtf8(error().what()), message);
    }

    void equality_data()
    {
        QTest::addColumn<MakeError>("a");
        QTest::addColumn<MakeError>("b");
        QTest::addColumn<bool>("equal");

        using E = PloiAPIError;
        QTest::newRow("same seconds") << MakeError([] { return E::makeRateLimited(30); })
                                      << MakeError([] { return E::makeRateLimited(30.0); }) << true;
        // A missing delay and a zero delay are different payloads, so they must not compare equal.
        QTest::newRow("none vs 0 seconds") << MakeError([] { return E::makeRateLimited(std::nullopt); })
                                           << MakeError([] { return E::makeRateLimited(0); }) << false;
        QTest::newRow("none vs empty text") << MakeError([] { return E::makeForbidden(std::nullopt); })
                                            << MakeError([] { return E::makeForbidden(QString()); }) << false;
        QTest::newRow("same text") << MakeError([] { return E::makeRejected(u"x"_qs); })
                                   << MakeError([] { return E::makeRejected(u"x"_qs); }) << true;
        // Equality compares the case as well as the payload, so the same text under different
        // cases differs.
        QTest::newRow("same text, other case") << MakeError([] { return E::makeRejected(u"x"_qs); })
                                               << MakeError([] { return E::makeForbidden(u"x"_qs); }) << false;
        QTest::newRow("other status") << MakeError([] { return E::makeServer(404); })
                                      << MakeError([] { return E::makeServer(500); }) << false;
        QTest::newRow("payload-free cases") << MakeError([] { return E::makeMaintenance(); })
                                            << MakeError([] { return E::makeUnauthorized(); }) << false;
    }

    void equality()
    {
        QFETCH(MakeError, a);
        QFETCH(MakeError, b);
        QFETCH(bool, equal);
        // Both orders are checked so that operator== stays symmetric.
        QCOMPARE(a() == b(), equal);
        QCOMPARE(b() == a(), equal);
    }

    void dashboardLinks_data()
    {
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<QString>("expected");

        QTest::newRow("home") << PloiDashboard::home() << u"https://ploi.io/panel"_qs;
        QTest::newRow("API keys") << PloiDashboard::apiKeys() << u"https://ploi.io/profile/api-keys"_qs;
        QTest::newRow("server") << PloiDashboard::server(12) << u"https://ploi.io/panel/servers/12"_qs;
        QTest::newRow("site") << PloiDashboard::site(12, 345) << u"https://ploi.io/panel/servers/12/sites/345"_qs;
        // Ids are written as signed 64-bit integers with no range check, so a negative id keeps
        // its minus sign and the largest qint64 appears in full.
        QTest::newRow("negative id") << PloiDashboard::server(-7) << u"https://ploi.io/panel/servers/-7"_qs;
        QTest::newRow("largest id") << PloiDashboard::server(std::numeric_limits<qint64>::max())
                                    << u"https://ploi.io/panel/servers/9223372036854775807"_qs;
        // The expected API root ends in a slash; when QUrl resolves a relative path against a
        // base, the last segment is kept only if the base ends with one.
        QTest::newRow("API root") << PloiClient::defaultBaseURL() << u"https://ploi.io/api/"_qs;
    }

    void dashboardLinks()
    {
        QFETCH(QUrl, link);
        QFETCH(QString, expected);
        // FullyEncoded gives the exact string form, so any change in escaping or normalisation
        // fails here.
        QCOMPARE(link.toString(QUrl::FullyEncoded), expected);
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object, since no slot here
// uses an event loop or widgets.
QTEST_APPLESS_MAIN(PloiErrorsTest)
#include "PloiErrorsTest.moc"
