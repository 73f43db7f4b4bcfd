/*
 * Keeps the user's tag list in memory and loads it from the settings when constructed. The JSON
 * form under custom.tags.v2 is preferred; when that is missing or unreadable, the legacy name list
 * under custom.tags is turned into tags and saved. Each change goes through saveTags, which writes
 * both forms and posts tagsDidChange from the main queue. addTag, renameTag and the moves also
 * post it directly, so each of those changes is announced twice.
 */
#include "TagManager.h"

#include "model/Graphemes.h"
#include "platform/core/JsonArray.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <algorithm>

const QString TagManager::tagsKey = QStringLiteral("custom.tags");
const QString TagManager::tagsV2Key = QStringLiteral("custom.tags.v2");
const QString TagManager::tagColorStrategyDefaultsKey
    = QStringLiteral("custom.tags.color.strategy");
const QString TagManager::tagsDidChangeNotification = QStringLiteral("tagsDidChange");

namespace {
// The colours already in use, which a new pick avoids.
QSet<TagColor> colorSet(const QList<Tag> &tags)
{
    const QList<TagColor> colors = usedColors(tags);
    return QSet<TagColor>(colors.cbegin(), colors.cend());
}

void announceTagsChanged()
{
    NotificationCenter::defaultCenter().post(TagManager::tagsDidChangeNotification);
}

// The stored tag list, or nothing when it is absent or any part of it cannot be read.
std::optional<QList<Tag>> decodeTags(const QByteArray &json)
{
    return decodeJsonArray<Tag>(json, &Tag::fromStoredForm);
}
} // namespace

QString TagManager::normalizedTagName(const QString &name)
{
    // Trims before cutting, so leading white space does not use up any of the maxTagLength
    // characters.
    return Graphemes::first(name.trimmed(), maxTagLength);
}

TagManager &TagManager::shared()
{
    // A function-local static, made on the first call and kept for the life of the program.
    static TagManager instance(UserDefaults::standard());
    return instance;
}

TagManager::TagManager(UserDefaults &defaults)
    : m_defaults(defaults)
{
    load();
}

void TagManager::load()
{
    std::optional<QByteArray> stored;
    // The v2 value may be held as a string or as raw bytes. The string is tried first and turned
    // into UTF-8 for the decoder.
    if (const auto text = m_defaults.stringValue(tagsV2Key))
        stored = text->toUtf8();
    else
        stored = m_defaults.dataValue(tagsV2Key);
    if (stored) {
        // A decoded list has its colours normalised, which saves only if a colour changed.
        // Returning here keeps the legacy list from being read.
        if (auto tags = decodeTags(*stored)) {
            m_tags = std::move(*tags);
            normalizeTagColors();
            return;
        }
    }
    // Reached when v2 is absent or any part of it does not decode. When neither key holds
    // anything, the list stays empty and nothing is written.
    if (const auto names = m_defaults.stringListValue(tagsKey)) {
        m_tags = migrateLegacyTagNames(*names);
        saveTags();
    }
}

QList<Tag> TagManager::migrateLegacyTagNames(const QStringList &names) const
{
    QList<Tag> tags;
    tags.reserve(names.size());
    for (const QString &name : names)
        tags.append(Tag {QUuid::createUuid(), name, pickColor(name, {})});
    return tags;
}

void TagManager::setTags(QList<Tag> tags)
{
    m_tags = std::move(tags);
}

QStringList TagManager::tagNames() const
{
    QStringList names;
    names.reserve(m_tags.size());
    for (const Tag &tag : m_tags)
        names.append(tag.name);
    return names;
}

qsizetype TagManager::indexOfTag(const QString &name) const
{
    const auto found = std::find_if(m_tags.cbegin(), m_tags.cend(),
                                    [&name](const Tag &tag) { return tag.name == name; });
    return found == m_tags.cend() ? -1 : found - m_tags.cbegin();
}

bool TagManager::addTag(const QString &name, std::optional<TagColor> color)
{
    const QString cleaned = normalizedTagName(name);
    // The duplicate test here matches exactly, with letter case, unlike renameTag. The limit is
    // absoluteMaxTagCount, which is 15.
    if (cleaned.isEmpty() || indexOfTag(cleaned) >= 0 || m_tags.size() >= absoluteMaxTagCount)
        return false;
    // value_or evaluates its argument first, so a hash colour is picked even when a colour is
    // given, then thrown away.
    const TagColor tagColor = color.value_or(pickColor(cleaned, colorSet(m_tags)));
    m_tags.append(Tag {QUuid::createUuid(), cleaned, tagColor});
    saveTags();
    announceTagsChanged();
    return true;
}

bool TagManager::renameTag(const QString &from, const QString &to)
{
    const QString cleaned = normalizedTagName(to);
    if (cleaned.isEmpty())
        return false;
    const QString lowered = cleaned.toLower();
    // Example: for "Work" to "Home", the rename is refused if any tag is named "home" in any
    // letter case. For "Work" to "work", the else branch runs and refuses only when a tag is named
    // exactly "work".
    if (from.toLower() != lowered) {
        const bool taken = std::any_of(m_tags.cbegin(), m_tags.cend(), [&lowered](const Tag &tag) {
            return tag.name.toLower() == lowered;
        });
        if (taken)
            return false;
    } else if (from != cleaned && indexOfTag(cleaned) >= 0) {
        // A change of letter case must not give the tag the exact name of another one.
        return false;
    }
    // from is not normalised, so it must match a stored name exactly.
    const qsizetype index = indexOfTag(from);
    if (index < 0)
        return false;
    // The renamed tag's own old colour is not avoided, so it can keep that colour if its new name
    // leads there.
    QList<Tag> others = m_tags;
    others.removeAt(index);
    Tag &tag = m_tags[index];
    tag.name = cleaned;
    tag.color = pickColor(cleaned, colorSet(others));
    saveTags();
    announceTagsChanged();
    return true;
}

void TagManager::deleteTag(const QString &name)
{
    // Announces only through saveTags, from the main queue.
    m_tags.removeIf([&name](const Tag &tag) { return tag.name == name; });
    saveTags();
}

bool TagManager::moveTagToFront(const QString &name)
{
    // A tag that is already first gives destination == index, so false.
    return moveTag(name, [](qsizetype) -> qsizetype { return 0; });
}

bool TagManager::moveTagUp(const QString &name)
{
    return moveTag(name, [](qsizetype index) { return index - 1; });
}

bool TagManager::moveTagDown(const QString &name)
{
    return moveTag(name, [](qsizetype index) { return index + 1; });
}

bool TagManager::moveTag(const QString &name, qsizetype (*target)(qsizetype))
{
    const qsizetype index = indexOfTag(name);
    if (index < 0)
        return false;
    const qsizetype destination = target(index);
    // Up from index 0 gives -1, and down from the last tag gives size(); both are refused, as is a
    // move to the same place.
    if (destination < 0 || destination >= m_tags.size() || destination == index)
        return false;
    // QList::move shifts the tags in between by one place.
    m_tags.move(index, destination);
    saveTags();
    announceTagsChanged();
    return true;
}

TagColor TagManager::pickColor(const QString &name, const QSet<TagColor> &avoiding) const
{
    // "nameHash" is the only strategy: whatever the setting holds, names pick by their hash.
    [[maybe_unused]] const auto strategy = m_defaults.stringValue(tagColorStrategyDefaultsKey);
    return ::pickColor(name, avoiding);
}

void TagManager::normalizeTagColors()
{
    QSet<TagColor> taken;
    bool changed = false;
    // Earlier tags have priority. Example: if the first two tags' names both start at red, the
    // first keeps red and the second gets orange, the next free colour in table order.
    for (Tag &tag : m_tags) {
        const TagColor picked = pickColor(tag.name, taken);
        if (tag.color != picked) {
            tag.color = picked;
            changed = true;
        }
        taken.insert(picked);
    }
    if (changed)
        saveTags();
}

bool TagManager::saveTags()
{
    // Writes the full JSON list under the v2 key and the plain names under the legacy key, so both
    // hold the current list.
    const bool storedTags = m_defaults.setString(
        tagsV2Key, encodeJsonArray(m_tags, [](const Tag &tag) { return tag.toStoredForm(); }));
    const bool storedNames = m_defaults.setStringList(tagsKey, tagNames());
    if (!storedTags || !storedNames)
        logLine(QStringLiteral("Failed to save tags: ") + m_defaults.writeFailureDescription());
    // Posted even when a write failed, and after the return, so listeners see the list as it is in
    // memory.
    MainQueue::async(announceTagsChanged);
    return storedTags && storedNames;
}
