#pragma once

#include "FileManager.h"

// The file manager behind the freedesktop.org "org.freedesktop.FileManager1" D-Bus service
// (Nautilus, Dolphin, Nemo, Thunar, PCManFM...): ShowItems with the file's URL. When the
// session bus has no such service, or it does not answer within a second, the file's folder is
// opened with the desktop's default handler (xdg-open, from xdg-utils). The path travels as a
// URL argument, never through a shell.
class FreedesktopFileManager final : public FileManager
{
public:
    void showItem(const QString &path, std::function<void(bool shown)> done = {}) override;
};
