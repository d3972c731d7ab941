/*
 * Reads an RSS update feed in the sparkle namespace into items, picks the newest by version, and
 * checks Ed25519 signatures with libsodium. parse walks the XML stream once. It gathers one item's
 * fields into an ItemFields until that item's end tag, then settles its version and decides
 * whether to keep it. newest ranks items with compareVersions. verifyEd25519Signature stands apart
 * from the parsing.
 */
#include "platform/Appcast.h"

#include <QVersionNumber>
#include <QXmlStreamReader>

#include <sodium.h>

namespace vantry {

namespace {

const QString sparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Holds both version forms until the item ends, because either may come from enclosure attributes
// or child elements, in any order.
struct ItemFields
{
    AppcastItem item;
    QString buildVersion;
    QString shortVersion;
};

// The versions are overwritten only by non-empty attributes, so an enclosure without them keeps
// values read from elements. A later enclosure replaces the URL and signature.
void readEnclosure(const QXmlStreamReader &xml, ItemFields &fields)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    // Strict parsing makes a malformed URL invalid, so the item is dropped when it ends.
    fields.item.downloadURL = QUrl(attributes.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    fields.item.signature = attributes.value(sparkleNamespace, QStringLiteral("edSignature")).toString().toLatin1();
    if (const auto v = attributes.value(sparkleNamespace, QStringLiteral("version")); !v.isEmpty())
        fields.buildVersion = v.toString();
    if (const auto v = attributes.value(sparkleNamespace, QStringLiteral("shortVersionString")); !v.isEmpty())
        fields.shortVersion = v.toString();
}

} // namespace

std::optional<QList<AppcastItem>> Appcast::parse(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    QList<AppcastItem> items;
    bool sawRss = false;
    std::optional<ItemFields> current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // Plain RSS elements and sparkle elements are told apart by namespace, so an
            // unnamespaced "version" element is ignored.
            const bool sparkle = xml.namespaceUri() == sparkleNamespace;
            if (name == u"rss" && xml.namespaceUri().isEmpty()) {
                sawRss = true;
            } else if (name == u"item" && !sparkle) {
                // A new item start discards any item still open without an end tag.
                current = ItemFields{};
            } else if (current && name == u"enclosure" && !sparkle) {
                readEnclosure(xml, *current);
            } else if (current && name == u"title" && !sparkle) {
                current->item.title = xml.readElementText().trimmed();
            } else if (current && sparkle && name == u"version") {
                current->buildVersion = xml.readElementText().trimmed();
            } else if (current && sparkle && name == u"shortVersionString") {
                current->shortVersion = xml.readElementText().trimmed();
            } else if (current && sparkle && name == u"releaseNotesLink") {
                current->item.releaseNotes = QUrl(xml.readElementText().trimmed(), QUrl::StrictMode);
            }
        } else if (xml.isEndElement() && xml.name() == u"item" && current) {
            // The short version wins. For example, short "1.2" and build "345" give "1.2".
            current->item.version = current->shortVersion.isEmpty() ? current->buildVersion : current->shortVersion;
            if (current->item.downloadURL.isValid() && !current->item.downloadURL.isEmpty()
                && !current->item.version.isEmpty())
                items.append(current->item);
            current.reset();
        }
    }
    // An XML error discards even the items already collected. A well-formed document with no
    // unnamespaced rss element also gives none.
    if (xml.hasError() || !sawRss)
        return std::nullopt;
    return items;
}

int Appcast::compareVersions(const QString &a, const QString &b)
{
    // For example, "1.10" against "1.9" compares 10 with 9 and returns a positive value.
    return QVersionNumber::compare(QVersionNumber::fromString(a), QVersionNumber::fromString(b));
}

std::optional<AppcastItem> Appcast::newest(const QList<AppcastItem> &items)
{
    std::optional<AppcastItem> best;
    // Only a strictly greater version replaces the best, so ties keep the earliest item. An empty
    // list gives none.
    for (const AppcastItem &item : items) {
        if (!best || compareVersions(item.version, best->version) > 0)
            best = item;
    }
    return best;
}

bool verifyEd25519Signature(const QByteArray &data, const QByteArray &signatureBase64, const QByteArray &publicKeyBase64)
{
    // libsodium returns a negative value only when initialisation fails; repeated calls are
    // allowed.
    if (sodium_init() < 0)
        return false;
    const auto decode = [](const QByteArray &text) {
        // Invalid base64 makes the decode report failure instead of yielding partial bytes, and
        // the check below rejects it.
        return QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto signature = decode(signatureBase64);
    const auto key = decode(publicKeyBase64);
    // Wrong lengths are rejected before the call, because libsodium reads exactly these sizes from
    // the buffers.
    if (!signature || !key || signature.decoded.size() != crypto_sign_BYTES || key.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // libsodium returns 0 only for a valid signature.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.decoded.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(key.decoded.constData()))
        == 0;
}

} // namespace vantry
