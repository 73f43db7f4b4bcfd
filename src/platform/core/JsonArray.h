#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <optional>

// Reads a JSON array whose every element parse() accepts; one unreadable element, or text that
// is no array, makes the whole array unreadable.
template<typename T, typename Parse>
std::optional<QList<T>> decodeJsonArray(const QByteArray &json, Parse parse)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<T> elements;
    for (const QJsonValue &value : document.array()) {
        std::optional<T> element = parse(value);
        if (!element)
            return std::nullopt;
        elements.append(std::move(*element));
    }
    return elements;
}

// The compact JSON text of an array of the elements, each written by toJson().
template<typename T, typename ToJson>
QString encodeJsonArray(const QList<T> &elements, ToJson toJson)
{
    QJsonArray array;
    for (const T &element : elements)
        array.append(toJson(element));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
