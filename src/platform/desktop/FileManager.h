#pragma once

#include <QString>

// The desktop's file manager. Main thread only.
class FileManager
{
public:
    virtual ~FileManager() = default;

    // Shows the file at an absolute path selected in a file manager window; a desktop whose
    // file manager cannot select files gets the file's folder opened instead.
    virtual void showItem(const QString &path) = 0;

    // The desktop's own file manager. Needs a running QGuiApplication.
    static FileManager &shared();
};
