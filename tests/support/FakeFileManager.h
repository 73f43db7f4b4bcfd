#pragma once

#include "platform/desktop/FileManager.h"

#include <QStringList>

// A file manager that records the files it was asked to show, and shows them unless given a
// failure.
class FakeFileManager final : public FileManager
{
public:
    void showItem(const QString &path, Done done = {}) override
    {
        shownItems.append(path);
        if (done)
            done(failure);
    }

    QStringList shownItems;
    // Why nothing shows the files; none while they show.
    std::optional<QString> failure;
};
