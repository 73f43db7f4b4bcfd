#include "FreedesktopFileManager.h"

#include "platform/core/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {
constexpr int showItemsTimeoutMs = 1000;

// Opens the file's folder with the desktop's default handler; false, with the reason in the log,
// when nothing could be started.
bool openFolderOf(const QString &path)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (QDesktopServices::openUrl(folder))
        return true;
    logLine(QStringLiteral("Could not open the folder of ") + path + QStringLiteral(": ")
            + (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
                   ? QStringLiteral("xdg-open is not installed (package xdg-utils)")
                   : QStringLiteral("the desktop's default handler could not be started")));
    return false;
}
} // namespace

FileManager &FileManager::shared()
{
    static FreedesktopFileManager instance;
    return instance;
}

void FreedesktopFileManager::showItem(const QString &path, std::function<void(bool shown)> done)
{
    const auto finish = [done = std::move(done)](bool shown) {
        if (done)
            done(shown);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        logLine(QStringLiteral("No session bus to reach a file manager; opening the folder of ")
                + path);
        finish(openFolderOf(path));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMs), nullptr);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, [path, finish](QDBusPendingCallWatcher *w) {
            const QDBusPendingReply<> reply(*w);
            w->deleteLater();
            if (!reply.isError()) {
                finish(true);
                return;
            }
            logLine(QStringLiteral("No file manager showed ") + path + QStringLiteral(" (")
                    + reply.error().name() + QStringLiteral("); opening its folder instead"));
            finish(openFolderOf(path));
        });
}
