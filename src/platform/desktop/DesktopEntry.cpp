/*
 * Parses the main group of a desktop file into a DesktopEntry and picks a translated name for a
 * locale. read keeps only the keys the struct holds, unescapes each value with unescaped, and
 * drops the entry when the file is hidden or is not an application. localizedName then searches
 * the Name[...] translations that read collected.
 */
#include "DesktopEntry.h"

#include "platform/core/Log.h"

#include <QFile>

namespace {
// Larger files are not desktop entries.
constexpr qint64 maximumFileSize = 1024 * 1024;
} // namespace

QString DesktopEntry::unescaped(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's':
            result.append(QLatin1Char(' '));
            break;
        case 'n':
            result.append(QLatin1Char('\n'));
            break;
        case 't':
            result.append(QLatin1Char('\t'));
            break;
        case 'r':
            result.append(QLatin1Char('\r'));
            break;
        default:
            result.append(value.at(i));
            break;
        }
    }
    return result;
}

QString DesktopEntry::localizedName(const QString &localeName) const
{
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding never takes part in matching.
    QString locale = localeName;
    QString modifier;
    // The modifier keeps its "@". For "sr_RS.UTF-8@latin" the modifier is "@latin", the locale
    // becomes "sr_RS" after the dot is cut, and the language is "sr".
    if (const qsizetype at = locale.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = locale.mid(at);
        locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(QLatin1Char('.')); dot >= 0)
        locale.truncate(dot);
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    // The keys are tried from most to least specific: sr_RS@latin, sr_RS, sr@latin, sr. A locale
    // with no country, such as "de", lists the same key twice, which only repeats a lookup.
    QStringList candidates;
    if (!modifier.isEmpty())
        candidates << locale + modifier;
    candidates << locale;
    if (!modifier.isEmpty())
        candidates << language + modifier;
    candidates << language;
    for (const QString &candidate : std::as_const(candidates)) {
        const auto found = localizedNames.constFind(candidate);
        // An empty translation is passed over as if it were absent.
        if (found != localizedNames.cend() && !found->isEmpty())
            return *found;
    }
    return name;
}

std::optional<DesktopEntry> DesktopEntry::read(const QString &path, const QString &id)
{
    QFile file(path);
    // Failures are logged and give no entry, so one bad file does not stop a caller that reads
    // many.
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("Cannot read desktop entry %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    if (file.size() > maximumFileSize) {
        logLine(QStringLiteral("Skipping desktop entry %1: larger than %2 bytes")
                    .arg(path)
                    .arg(maximumFileSize));
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(file.readAll());

    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    bool hidden = false;
    QString type;
    // Each line is trimmed, so indented keys and Windows line ends are accepted.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Only the first group may be [Desktop Entry]; later groups are actions.
            inMainGroup = !sawMainGroup && line == QLatin1String("[Desktop Entry]");
            sawMainGroup = sawMainGroup || inMainGroup;
            if (!inMainGroup && sawMainGroup)
                break;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Malformed lines are skipped here, not treated as grounds to reject the file.
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toString();
        // The value is unescaped before any comparison, so "Hidden=true" and "Type=Application"
        // are matched on the read text.
        const QString value = unescaped(line.mid(equals + 1).trimmed().toString());
        if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key.startsWith(QLatin1String("Name[")) && key.endsWith(QLatin1Char(']')))
            entry.localizedNames.insert(key.mid(5, key.size() - 6), value);
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("StartupWMClass"))
            entry.startupWMClass = value;
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
        else if (key == QLatin1String("NoDisplay"))
            entry.noDisplay = value == QLatin1String("true");
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
        else if (key == QLatin1String("Type"))
            type = value;
    }
    // Type must be exactly "Application". NoDisplay does not drop the entry; it is only recorded.
    if (!sawMainGroup || hidden || type != QLatin1String("Application"))
        return std::nullopt;
    return entry;
}
