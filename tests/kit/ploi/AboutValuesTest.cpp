/*
 * Checks the values behind the support and website links. SupportDetails joins a version and build
 * into one version string, adds the system name for the support text and builds a mailto URL whose
 * subject and body are percent-encoded query items. WebsiteLinks::fromBaseText keeps only scheme,
 * host and port of a usable base text. When the base is absent, empty, hostless or unparsable, it
 * falls back to the default site.
 */
#include "kit/ploi/SupportDetails.h"
#include "kit/ploi/WebsiteLinks.h"

#include <QTest>
#include <QUrlQuery>

using namespace vantry;

class AboutValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textNamesTheSystemAsGiven()
    {
        const SupportDetails details(u"1.4"_qs, u"27"_qs, u"Debian GNU/Linux 12.11 (bookworm)"_qs);
        // The version and build join as "version (build)", here "1.4 (27)".
        QCOMPARE(details.version, u"1.4 (27)"_qs);
        // The system name goes on its own second line exactly as passed in.
        QCOMPARE(details.text, u"Vantry 1.4 (27)\nDebian GNU/Linux 12.11 (bookworm)"_qs);
    }

    void mailLinkEncodesSubjectAndBody()
    {
        const SupportDetails details(u"1.4"_qs, u"?"_qs, u"Debian GNU/Linux 12.11"_qs);
        const QString link = details.mailURL().toString(QUrl::FullyEncoded);
        // Spaces become %20 and newlines %0A. The body opens with two empty lines and a "--"
        // separator before the same details.
        QCOMPARE(link,
                 u"mailto:support@vantry.app?subject=Vantry%201.4%20(?)"
                 "&body=%0A%0A--%0AVantry%201.4%20(?)%0ADebian%20GNU/Linux%2012.11"_qs);
    }

    void mailLinkKeepsQueryDelimitersOutOfValues()
    {
        // Each value holds a query or fragment delimiter (&, =, #). Left unencoded, these would
        // split the subject or start a fragment.
        const SupportDetails details(u"1&2=3"_qs, u"#4"_qs, u"A+B 1"_qs);
        const QUrl url = details.mailURL();
        QCOMPARE(QUrlQuery(url).queryItemValue(u"subject"_qs, QUrl::FullyDecoded), u"Vantry 1&2=3 (#4)"_qs);
        QVERIFY(url.fragment().isEmpty());
    }

    void websiteLinks_data()
    {
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<QString>("changelog");
        QTest::newRow("no base") << QVariant() << u"https://vantry.app/changelog"_qs;
        // Path, query and fragment of the base are dropped, while the port survives.
        QTest::newRow("base with a path") << QVariant(u"https://example.com:8443/some/path/?q=1#x"_qs)
                                          << u"https://example.com:8443/changelog"_qs;
        QTest::newRow("no host") << QVariant(u"just words"_qs) << u"https://vantry.app/changelog"_qs;
        // The space inside the host makes the address invalid, so the default site is used.
        QTest::newRow("not an address") << QVariant(u"http://exa mple.com"_qs) << u"https://vantry.app/changelog"_qs;
        QTest::newRow("empty") << QVariant(QString()) << u"https://vantry.app/changelog"_qs;
    }

    void websiteLinks()
    {
        QFETCH(QVariant, base);
        QFETCH(QString, changelog);
        // An invalid QVariant stands for no base text at all (nullopt), kept apart from the
        // "empty" row's empty string.
        const auto links = WebsiteLinks::fromBaseText(base.isValid() ? std::optional(base.toString()) : std::nullopt);
        QCOMPARE(links.changelog.toString(), changelog);
        QCOMPARE(links.home.path(), u"/"_qs);
        QCOMPARE(links.imprint.path(), u"/imprint"_qs);
        QVERIFY(links.privacy.query().isEmpty());
    }
};

QTEST_APPLESS_MAIN(AboutValuesTest)
#include "AboutValuesTest.moc"
