#pragma once

#include "kit/ploi/JsonRead.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>

// Ploi's answer envelopes. Strict about the envelope, lenient about the elements: a bad element is dropped,
// a bad envelope fails the answer.
namespace vantry {

/// One list element: any decoding failure gives none instead of failing the list.
template<typename T>
struct Lossy
{
    std::optional<T> value;

    static Lossy decode(const QJsonValue &json) { return {T::decode(json)}; }
};

template<typename T>
struct Page
{
    struct Links
    {
        std::optional<QString> next;
    };
    struct Meta
    {
        std::optional<qint64> lastPage;
    };

    QList<T> data;
    std::optional<Links> links;
    std::optional<Meta> meta;

    static std::optional<Page> decode(const QByteArray &body)
    {
        const auto object = json::object(body);
        if (!object)
            return std::nullopt;
        const QJsonValue data = object->value(u"data");
        if (!data.isArray())
            return std::nullopt;
        Page page;
        const QJsonArray elements = data.toArray();
        page.data.reserve(elements.size());
        for (const QJsonValue &element : elements) {
            if (auto value = Lossy<T>::decode(element).value)
                page.data.append(std::move(*value));
        }
        page.links = decodeLinks(object->value(u"links"));
        page.meta = decodeMeta(object->value(u"meta"));
        return page;
    }

private:
    static std::optional<Links> decodeLinks(const QJsonValue &json)
    {
        if (!json.isObject())
            return std::nullopt;
        const auto next = json::strictString(json.toObject().value(u"next"));
        if (!next)
            return std::nullopt;
        return Links{*next};
    }

    static std::optional<Meta> decodeMeta(const QJsonValue &json)
    {
        if (!json.isObject())
            return std::nullopt;
        const QJsonValue lastPage = json.toObject().value(u"last_page");
        if (json::isAbsent(lastPage))
            return Meta{};
        const auto value = json::integer(lastPage);
        if (!value)
            return std::nullopt;
        return Meta{value};
    }
};

/// A single record under "data"; a failing record fails the answer.
template<typename T>
struct Single
{
    T data;

    static std::optional<Single> decode(const QByteArray &body)
    {
        const auto object = json::object(body);
        if (!object)
            return std::nullopt;
        auto data = T::decode(object->value(u"data"));
        if (!data)
            return std::nullopt;
        return Single{std::move(*data)};
    }
};

} // namespace vantry
