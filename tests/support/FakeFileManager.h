#pragma once

#include "platform/desktop/FileManager.h"

#include <QStringList>

// A file manager that records the files it was asked to show, and shows them unless told not
// to.
class FakeFileManager final : public FileManager
{
public:
    void showItem(const QString &path, std::function<void(bool shown)> done = {}) override
    {
        shownItems.append(path);
        if (done)
            done(shows);
    }

    QStringList shownItems;
    bool shows = true;
};
