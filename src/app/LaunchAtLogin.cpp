/*
 * Keeps the user's autostart entry in step with a boolean switch. The shared instance is built
 * once for this program, and its command comes from programToStart. The switch starts from the
 * entry's state. setEnabled records a new value, signals it and then calls updateRegistration,
 * which writes or removes the entry only when the two differ. After a failed write, refreshStatus
 * is queued and sets the switch back from the entry. followRunningProgram rewrites an enabled
 * entry whose sole command runs another file.
 */
#include "LaunchAtLogin.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// The autostart entry "larkspool" of this program, as installed when it runs installed.
AutostartEntry larkspoolEntry()
{
    const QString installedEntryPath = QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                                              QStringLiteral("larkspool.desktop"));
    // With no installed menu entry found, programToStart falls back to the running program.
    const auto installedEntry = installedEntryPath.isEmpty()
        ? std::nullopt
        : DesktopEntry::read(installedEntryPath, QStringLiteral("larkspool"));
    return AutostartEntry(
        QStringLiteral("larkspool"), QStringLiteral("Larkspool"),
        LaunchAtLogin::programToStart(QCoreApplication::applicationFilePath(), installedEntry),
        QStringLiteral("larkspool"));
}

// The file a program path or name runs, with every link on the way followed; empty when there
// is none.
QString programFile(const QString &program)
{
    // A bare name is searched for on PATH.
    const QString path
        = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
    // canonicalFilePath is empty for a missing file, so a program that is not there yields an
    // empty result.
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}
} // namespace

LaunchAtLogin::LaunchAtLogin(AutostartEntry entry, QObject *parent)
    : QObject(parent)
    , m_entry(std::move(entry))
    , m_isEnabled(m_entry.isEnabled())
{ }

LaunchAtLogin &LaunchAtLogin::shared()
{
    // Built on first use, so the program the entry names is fixed at that moment.
    static LaunchAtLogin instance(larkspoolEntry());
    return instance;
}

QString LaunchAtLogin::programToStart(const QString &runningProgram,
                                      const std::optional<DesktopEntry> &installedEntry)
{
    // A relative TryExec cannot be matched to a file, so the running program is used.
    if (!installedEntry || !QFileInfo(installedEntry->tryExec).isAbsolute())
        return runningProgram;
    const QString installed = QFileInfo(installedEntry->tryExec).canonicalFilePath();
    // Both sides are resolved through links: a TryExec under a linked folder matches the running
    // file it leads to, and the TryExec path is kept.
    return !installed.isEmpty() && installed == QFileInfo(runningProgram).canonicalFilePath()
        ? installedEntry->tryExec
        : runningProgram;
}

void LaunchAtLogin::setEnabled(bool enabled)
{
    if (m_isEnabled != enabled) {
        m_isEnabled = enabled;
        Q_EMIT isEnabledChanged(enabled);
    }
    updateRegistration();
}

void LaunchAtLogin::updateRegistration()
{
    // When they already agree there is nothing to write.
    if (m_isEnabled == m_entry.isEnabled())
        return;
    QString error;
    const bool updated = m_isEnabled ? m_entry.enable(&error) : m_entry.disable(&error);
    if (updated)
        return;
    logLine(QStringLiteral("Failed to update Launch at Login status: ") + error);
    // The reset runs on a later turn of the event loop, not inside the current write.
    if (m_isEnabled != m_entry.isEnabled())
        QMetaObject::invokeMethod(this, &LaunchAtLogin::refreshStatus, Qt::QueuedConnection);
}

void LaunchAtLogin::refreshStatus()
{
    // Going through setEnabled signals the correction, and the following updateRegistration finds
    // nothing left to write.
    setEnabled(m_entry.isEnabled());
}

void LaunchAtLogin::followRunningProgram()
{
    if (!m_isEnabled)
        return;
    const std::optional<QStringList> command = m_entry.userCommand();
    if (!command || command->size() != 1)
        return;
    const QString started = programFile(command->constFirst());
    // Both paths go through programFile, so an entry naming the same file by a name or another
    // path is left untouched.
    if (!started.isEmpty() && started == programFile(m_entry.programPath()))
        return;
    QString error;
    if (m_entry.enable(&error))
        logLine(QStringLiteral("Launch at Login now starts ") + m_entry.programPath());
    else
        logLine(QStringLiteral("Failed to update Launch at Login status: ") + error);
}
