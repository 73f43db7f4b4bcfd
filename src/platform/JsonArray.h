#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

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
