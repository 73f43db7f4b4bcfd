/*
 * Converts a tag to and from its keyed JSON form and lists the colours of a tag list in order.
 * Reading is all-or-nothing: any missing, mistyped or unreadable field gives no tag.
 */
#include "Tag.h"

#include "model/UuidText.h"

QJsonObject Tag::toStoredForm() const
{
    return {{QStringLiteral("id"), uuidText(id)},
            {QStringLiteral("name"), name},
            {QStringLiteral("color"), toStoredString(color)}};
}

std::optional<Tag> Tag::fromStoredForm(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue color = object.value(QStringLiteral("color"));
    // A missing key gives an undefined value, which is not a string, so an absent field refuses
    // the whole tag just as a wrong type does.
    if (!id.isString() || !name.isString() || !color.isString())
        return std::nullopt;
    const auto uuid = uuidFromText(id.toString());
    const auto tagColor = tagColorFromStoredString(color.toString());
    // The id must parse as a UUID and the colour must be one of the stored names; an unknown
    // colour name is refused rather than replaced.
    if (!uuid || !tagColor)
        return std::nullopt;
    return Tag {*uuid, name.toString(), *tagColor};
}

QList<TagColor> usedColors(const QList<Tag> &tags)
{
    QList<TagColor> colors;
    colors.reserve(tags.size());
    for (const Tag &tag : tags)
        colors.append(tag.color);
    return colors;
}
