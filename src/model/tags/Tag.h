#pragma once

#include "TagColor.h"

#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <optional>

// A user tag: entries carry its name, the tag list keeps its identity, name and colour.
struct Tag
{
    QUuid id;
    QString name;
    TagColor color = TagColor::red;

    bool operator==(const Tag &) const = default;

    // The keyed form: "id", "name" and "color", all required.
    QJsonObject toStoredForm() const;
    static std::optional<Tag> fromStoredForm(const QJsonValue &value);
};

// The colours of the given tags, in order.
QList<TagColor> usedColors(const QList<Tag> &tags);
