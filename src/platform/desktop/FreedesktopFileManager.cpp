/*
 * Shows a file through the session bus's FileManager1 ShowItems call. When there is no session
 * bus, or the call ends in an error (a timeout included), it opens the file's folder with the
 * configured opener program instead. The fallback answers done once, through an OpenRequest shared
 * by three parties: the opener's start-failure handler, its exit handler and a grace timer on the
 * scheduler. Whichever of them comes first decides the answer, and a failure that comes later is
 * only logged.
 */
#include "FreedesktopFileManager.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace {
// A ShowItems call that no service answers within this time finishes as an error reply, and so
// falls back to opening the folder.
constexpr int showItemsTimeoutMs = 1000;

// Why the folder opener did not open the folder, by the exit statuses xdg-open documents; none
// when it did.
std::optional<QString> openerFailure(const QString &opener, int code, QProcess::ExitStatus status)
{
    // Checked before the code, because a crashed process leaves no meaningful exit status.
    if (status == QProcess::CrashExit)
        return opener + QStringLiteral(" crashed");
    switch (code) {
    case 0:
        return std::nullopt;
    case 1:
        return opener + QStringLiteral(" did not understand its command line (status 1)");
    case 2:
        return opener + QStringLiteral(" found no such folder (status 2)");
    case 3:
        return opener + QStringLiteral(" found no application to open folders with (status 3)");
    case 4:
        return opener + QStringLiteral(" started an application that failed (status 4)");
    // Any status outside xdg-open's documented ones is reported by its number.
    default:
        return opener + QStringLiteral(" ended with status %1").arg(code);
    }
}

// One request, answered once: by the opener's end or by the end of its grace period, whichever
// comes first.
struct OpenRequest
{
    FileManager::Done done;
    // Set before done runs, so every later answer is dropped; the exit handler reads it to tell a
    // late failure from a first one.
    bool answered = false;

    void answer(const std::optional<QString> &failure)
    {
        if (answered)
            return;
        answered = true;
        if (done)
            done(failure);
    }
};
} // namespace

FileManager &FileManager::shared()
{
    // A function-local static, built on the first call with the main scheduler and kept until the
    // program exits.
    static FreedesktopFileManager instance(Scheduler::main());
    return instance;
}

FreedesktopFileManager::FreedesktopFileManager(Scheduler &scheduler, Options options)
    : m_scheduler(scheduler)
    , m_options(std::move(options))
{ }

FreedesktopFileManager::FreedesktopFileManager(Scheduler &scheduler)
    : FreedesktopFileManager(scheduler, Options {})
{ }

void FreedesktopFileManager::showItem(const QString &path, Done done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus there is no ShowItems to try, so the folder fallback is the only way.
    if (!bus.isConnected()) {
        logLine(QStringLiteral("No session bus to reach a file manager; opening the folder of ")
                + path);
        openFolderOf(path, done);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // The watcher has no parent and is freed by deleteLater in its own finished handler.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMs), nullptr);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [this, path, done = std::move(done)](QDBusPendingCallWatcher *w) {
                         const QDBusPendingReply<> reply(*w);
                         w->deleteLater();
                         // A successful reply means a file manager took the request, so done
                         // learns of no failure.
                         if (!reply.isError()) {
                             if (done)
                                 done(std::nullopt);
                             return;
                         }
                         logLine(QStringLiteral("No file manager showed ") + path
                                 + QStringLiteral(" (") + reply.error().name()
                                 + QStringLiteral("); opening its folder instead"));
                         openFolderOf(path, done);
                     });
}

// The opener (xdg-open) hands the folder to the desktop's default application and ends with a
// status that says whether it found one; Qt's own opening only says that it could be started.
void FreedesktopFileManager::openFolderOf(const QString &path, const Done &done)
{
    // For "/home/u/a.txt" this is "/home/u".
    const QString folder = QFileInfo(path).absolutePath();
    // Messages use the program's file name, so "/usr/bin/xdg-open" reads as "xdg-open".
    const QString opener = QFileInfo(m_options.folderOpener).fileName();
    // Shared by the two process handlers and the grace timer, so it outlives this call and the
    // first of them to answer wins.
    auto request = std::make_shared<OpenRequest>(OpenRequest {done});

    // Owned by itself until it ends, which may be after Larkspool has: an application the
    // opener waits for is not taken down with Larkspool. What the opener says goes to
    // Larkspool's error output.
    auto *process = new QProcess;
    process->setProgram(m_options.folderOpener);
    process->setArguments({folder});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only a failed start is handled here; the process's other errors also end in finished, which
    // answers them.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, request, opener](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         // Tells a missing opener from one that is present but would not start: an
                         // absolute program must be executable, any other name is searched on
                         // PATH.
                         const bool installed = QFileInfo(process->program()).isAbsolute()
                             ? QFileInfo(process->program()).isExecutable()
                             : !QStandardPaths::findExecutable(process->program()).isEmpty();
                         request->answer(installed
                                             ? opener + QStringLiteral(" could not be started: ")
                                                 + process->errorString()
                                             : opener
                                                 + QStringLiteral(" is not installed (package "
                                                                  "xdg-utils)"));
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, request, opener, path](int code, QProcess::ExitStatus status) {
                         const std::optional<QString> failure = openerFailure(opener, code, status);
                         // The grace period already answered success, so done cannot be told; the
                         // failure goes to the log only.
                         if (failure && request->answered)
                             logLine(QStringLiteral("The folder of ") + path
                                     + QStringLiteral(" did not open after all: ") + *failure);
                         request->answer(failure);
                         process->deleteLater();
                     });
    // An opener still running when the grace period ends has started an application and counts as
    // opened.
    m_scheduler.schedule(m_options.openerGrace, [request] { request->answer(std::nullopt); });
    // Started only after every handler is connected, so that a start failure reported during
    // start() is not missed.
    process->start();
}
