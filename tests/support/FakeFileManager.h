#pragma once

#include "platform/desktop/FileManager.h"

#include <QStringList>

// A file manager that records the files it was asked to show.
class FakeFileManager final : public FileManager
{
public:
    void showItem(const QString &path) override { shownItems.append(path); }

    QStringList shownItems;
};
