/*
 * Reads and writes the user's XDG autostart desktop file, and falls back to a system entry of the
 * same id when deciding whether the program starts. Writing builds the lines of a [Desktop Entry]
 * group. The Exec value is encoded in three steps: each argument is quoted (quotedArgument), "%"
 * is doubled, then the string escapes are applied (escapedValue). execArguments undoes those steps
 * in reverse order, taking off the string escapes through DesktopEntry::unescaped first. Reading
 * goes through readEntryGroup, which rejects text that is not groups of key=value lines, so
 * entryStarts and userCommand see only well-formed files.
 */
#include "AutostartEntry.h"

#include "DesktopEntry.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <utility>

namespace {
// Compared with a header's text between the brackets.
const QString entryGroup = QStringLiteral("Desktop Entry");

// Characters that make the Exec rules require an argument in double quotes.
bool needsQuotes(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes too, since left bare it would vanish from the command line.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

QString quotedArgument(const QString &argument)
{
    if (!needsQuotes(argument))
        return argument;
    // Inside double quotes only these four characters take a backslash. For example, a"b becomes
    // "a\"b", and escapedValue later doubles that backslash in the file.
    static const QString escapedInQuotes = QStringLiteral("\"`$\\");
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (escapedInQuotes.contains(c))
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

// The escapes of every string value of a desktop file, applied on top of the Exec quoting.
QString escapedValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        // Only the backslash and three control characters are escaped, and a space is written as
        // it is. For example, a\b becomes a\\b.
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Larger files are not desktop entries.
constexpr qint64 maximumFileSize = 1024 * 1024;

// The keys and values, as written, of the [Desktop Entry] group of the desktop file at path;
// none when it cannot be read or is not a desktop file.
std::optional<QHash<QString, QString>> readEntryGroup(const QString &path)
{
    QFile file(path);
    // The size is checked at open; the read below is still capped at maximumFileSize, so a file
    // that grows afterwards is not read past it.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > maximumFileSize)
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(maximumFileSize));
    QHash<QString, QString> values;
    bool hasEntryGroup = false;
    bool inEntryGroup = false;
    bool inGroup = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // A bracketed line starts a group. inGroup records that some group has been seen, because
        // a key line before any group makes the text no desktop file.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inGroup = true;
            // The brackets are cut off: "[Desktop Entry]" gives "Desktop Entry".
            inEntryGroup = line.mid(1, line.size() - 2) == entryGroup;
            hasEntryGroup = hasEntryGroup || inEntryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line with no "=", with an empty key (equals is 0), or before the first group rejects
        // the whole file rather than being skipped.
        if (!inGroup || equals <= 0)
            return std::nullopt;
        // Keys of other groups are checked for form but not kept. A repeated key keeps its later
        // value, because QHash::insert replaces.
        if (inEntryGroup)
            values.insert(line.left(equals).trimmed().toString(),
                          line.mid(equals + 1).trimmed().toString());
    }
    // A file that holds only other groups is not taken as an entry.
    if (!hasEntryGroup)
        return std::nullopt;
    return values;
}

// Whether the desktop file at path is one the session starts. A file that cannot be read or
// is not a desktop file starts nothing.
bool entryStarts(const QString &path)
{
    const auto values = readEntryGroup(path);
    // Values are compared as written: "Hidden=True" does not hide. A missing key gives an empty
    // string, which passes both tests.
    return values && values->value(QStringLiteral("Hidden")) != u"true"
        && values->value(QStringLiteral("X-GNOME-Autostart-enabled")) != u"false";
}
} // namespace

AutostartEntry::AutostartEntry(QString desktopId, QString name, QString programPath,
                               QString iconName)
    : m_desktopId(std::move(desktopId))
    , m_name(std::move(name))
    , m_programPath(std::move(programPath))
    , m_iconName(std::move(iconName))
{ }

QString AutostartEntry::filePath() const
{
    // The user's configuration folder, such as ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/") + m_desktopId + QStringLiteral(".desktop");
}

QString AutostartEntry::systemEntryPath() const
{
    const QString userFolder
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString relative
        = QStringLiteral("autostart/") + m_desktopId + QStringLiteral(".desktop");
    // The user's folder is skipped, so only system folders are searched. The first folder in the
    // listed order that holds the file wins.
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (folder == userFolder)
            continue;
        const QString path = QDir(folder).filePath(relative);
        if (QFileInfo::exists(path))
            return path;
    }
    // An empty path means there is no system entry.
    return {};
}

bool AutostartEntry::isEnabled() const
{
    const QString userPath = filePath();
    // The user's file decides whenever it exists, even when it is unreadable or malformed, and
    // then nothing starts. The system entry counts only when the user's file is absent.
    if (QFileInfo::exists(userPath))
        return entryStarts(userPath);
    const QString systemPath = systemEntryPath();
    return !systemPath.isEmpty() && entryStarts(systemPath);
}

std::optional<QStringList> AutostartEntry::userCommand() const
{
    // The Exec value comes back still escaped; execArguments takes the escapes off.
    const auto values = readEntryGroup(filePath());
    if (!values || !values->contains(QStringLiteral("Exec")))
        return std::nullopt;
    return execArguments(values->value(QStringLiteral("Exec")));
}

bool AutostartEntry::enable(QString *errorString) const
{
    // write replaces the whole file, so any other keys in an existing user file are not kept.
    return write(
        {QStringLiteral("Type=Application"), QStringLiteral("Name=") + escapedValue(m_name),
         QStringLiteral("Exec=") + execValue({m_programPath}),
         QStringLiteral("Icon=") + escapedValue(m_iconName), QStringLiteral("Terminal=false"),
         QStringLiteral("X-GNOME-Autostart-enabled=true")},
        errorString);
}

bool AutostartEntry::disable(QString *errorString) const
{
    // Removing the user's file would let the system entry apply again, so the system entry is
    // masked with Hidden=true instead.
    if (!systemEntryPath().isEmpty()) {
        return write({QStringLiteral("Type=Application"),
                      QStringLiteral("Name=") + escapedValue(m_name),
                      QStringLiteral("Hidden=true")},
                     errorString);
    }
    QFile file(filePath());
    // A missing file already means no user entry, so it counts as success.
    if (!file.exists() || file.remove())
        return true;
    *errorString = file.errorString();
    return false;
}

bool AutostartEntry::write(const QStringList &lines, QString *errorString) const
{
    const QString path = filePath();
    // The autostart folder may not exist yet. If it cannot be made, WholeFile::replace fails and
    // reports the reason.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray contents = QByteArrayLiteral("[Desktop Entry]\n");
    for (const QString &line : lines)
        contents += line.toUtf8() + '\n';
    // These permissions apply only when the file is created; an existing file keeps its own.
    const Expected<void> written
        = WholeFile::replace(path, contents,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                 | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (written)
        return true;
    *errorString = written.error().description;
    return false;
}

QString AutostartEntry::execValue(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted.append(quotedArgument(argument).replace(u'%', QStringLiteral("%%")));
    return escapedValue(quoted.join(u' '));
}

std::optional<QStringList> AutostartEntry::execArguments(const QString &value)
{
    static const QString escapedInQuotes = QStringLiteral("\"`$\\");
    // The string escapes are taken off first, because execValue applied them last.
    const QString command = DesktopEntry::unescaped(value);
    QStringList arguments;
    qsizetype i = 0;
    while (i < command.size()) {
        // Runs of spaces or tabs between arguments give no empty arguments; only "" gives an empty
        // argument.
        if (command.at(i) == u' ' || command.at(i) == u'\t') {
            ++i;
            continue;
        }
        QString argument;
        if (command.at(i) == u'"') {
            // Reaching the end before the closing quote makes the whole value unreadable.
            for (++i;; ++i) {
                if (i == command.size())
                    return std::nullopt;
                const QChar c = command.at(i);
                if (c == u'"')
                    break;
                // A backslash before one of the four escaped characters is dropped, and that
                // character is kept literally; any other backslash stays. For example, "a\"b"
                // gives a"b, and "a\xb" gives a\xb.
                if (c == u'\\' && i + 1 < command.size()
                    && escapedInQuotes.contains(command.at(i + 1)))
                    ++i;
                argument += command.at(i);
            }
            ++i;
        } else {
            // Outside quotes, backslashes and quote characters inside an argument are kept
            // literally.
            for (; i < command.size() && command.at(i) != u' ' && command.at(i) != u'\t'; ++i)
                argument += command.at(i);
        }
        // Only "%%" is turned back into "%"; a single % followed by a letter stays as it is.
        arguments.append(argument.replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    return arguments;
}
