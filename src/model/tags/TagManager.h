#pragma once

#include "Tag.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// The one owner of the user's tag list: which tags exist, in which order, with which colours.
// It loads the list from the settings on construction, writes it back after every change and
// announces each change with "tagsDidChange". Used on the main thread only.
class TagManager
{
public:
    static constexpr int absoluteMaxTagCount = 15;
    static constexpr int maxTagLength = 20;
    static constexpr int effectiveMaxTagCount = absoluteMaxTagCount;
    static const QString tagsKey;
    static const QString tagsV2Key;
    static const QString tagColorStrategyDefaultsKey;
    static const QString tagsDidChangeNotification;

    // A tag name as the list keeps it: trimmed of white space and line breaks, cut to
    // maxTagLength user-perceived characters. Everything that names a tag goes through it.
    static QString normalizedTagName(const QString &name);

    // The shared instance over the standard settings, made on first use.
    static TagManager &shared();

    // Loads the tag list from defaults, which must outlive the manager.
    explicit TagManager(UserDefaults &defaults);
    TagManager(const TagManager &) = delete;
    TagManager &operator=(const TagManager &) = delete;

    const QList<Tag> &tags() const { return m_tags; }
    // Replaces the list in memory; it is stored only when saveTags() follows.
    void setTags(QList<Tag> tags);
    QStringList tagNames() const;

    // Adds a tag named name (trimmed, cut to maxTagLength characters) at the end. Refuses an
    // empty name, a name some tag has exactly and a tag beyond the limit. Without a colour the
    // name's own colour is taken, avoiding the colours in use.
    bool addTag(const QString &name, std::optional<TagColor> color = std::nullopt);
    // Gives the first tag named exactly from the name to (trimmed and cut); its colour is
    // picked anew. Refuses an empty name and a name another tag has, ignoring letter case
    // unless only the letter case of the tag's own name changes.
    bool renameTag(const QString &from, const QString &to);
    // Removes every tag named exactly name; saves even when none was.
    void deleteTag(const QString &name);
    // Each moves the first tag named exactly name; false when there is none or it cannot move.
    bool moveTagToFront(const QString &name);
    bool moveTagUp(const QString &name);
    bool moveTagDown(const QString &name);

    TagColor pickColor(const QString &name, const QSet<TagColor> &avoiding) const;
    // Gives every tag, in list order, its name's colour among those still free; saves when
    // any colour changed.
    void normalizeTagColors();
    // Writes both stored forms and announces the change from the main queue. False, with a line
    // saying why, when they did not reach the settings file.
    bool saveTags();

private:
    void load();
    QList<Tag> migrateLegacyTagNames(const QStringList &names) const;
    // Moves the first tag named name to the place target gives for its current place.
    bool moveTag(const QString &name, qsizetype (*target)(qsizetype index));
    qsizetype indexOfTag(const QString &name) const;

    UserDefaults &m_defaults;
    QList<Tag> m_tags;
};
