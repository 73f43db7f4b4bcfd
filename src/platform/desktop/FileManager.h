#pragma once

#include <QString>

#include <functional>

// The desktop's file manager. Main thread only.
class FileManager
{
public:
    virtual ~FileManager() = default;

    // Shows the file at an absolute path selected in a file manager window; a desktop whose
    // file manager cannot select files gets the file's folder opened instead. done, when given,
    // learns whether either way opened anything (it may be called before showItem returns); when
    // neither did, the log says why.
    virtual void showItem(const QString &path, std::function<void(bool shown)> done = {}) = 0;

    // The desktop's own file manager. Needs a running QGuiApplication.
    static FileManager &shared();
};
