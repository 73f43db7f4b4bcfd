#pragma once

#include "FileManager.h"

#include <chrono>

class Scheduler;

// The file manager behind the freedesktop.org "org.freedesktop.FileManager1" D-Bus service
// (Nautilus, Dolphin, Nemo, Thunar, PCManFM...): ShowItems with the file's URL. When the
// session bus has no such service, or it does not answer within a second, the file's folder is
// opened with the desktop's default handler (xdg-open, from xdg-utils). Paths travel as
// arguments, never through a shell.
class FreedesktopFileManager final : public FileManager
{
public:
    struct Options
    {
        // The program that opens a folder with the desktop's default handler.
        QString folderOpener = QStringLiteral("xdg-open");
        // How long the opener has to fail (xdg-open looks through every installed application
        // first, which takes seconds on a busy machine). One that still runs by then has started
        // an application that keeps it waiting, which counts as opened.
        std::chrono::milliseconds openerGrace {std::chrono::seconds(10)};
    };

    explicit FreedesktopFileManager(Scheduler &scheduler, Options options);
    explicit FreedesktopFileManager(Scheduler &scheduler);

    void showItem(const QString &path, Done done = {}) override;

private:
    void openFolderOf(const QString &path, const Done &done);

    Scheduler &m_scheduler;
    const Options m_options;
};
