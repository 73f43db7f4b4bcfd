#pragma once

#include <QString>

#include <functional>
#include <optional>

// The desktop's file manager. Main thread only.
class FileManager
{
public:
    // Learns how a request ended: none when a file manager or folder window opened, else why
    // nothing did, in a few words for the log.
    using Done = std::function<void(const std::optional<QString> &failure)>;

    virtual ~FileManager() = default;

    // Shows the file at an absolute path selected in a file manager window; a desktop whose
    // file manager cannot select files gets the file's folder opened instead. done, when given,
    // learns whether either way opened anything (it may be called before showItem returns).
    virtual void showItem(const QString &path, Done done = {}) = 0;

    // The desktop's own file manager. Needs a running QCoreApplication.
    static FileManager &shared();
};
