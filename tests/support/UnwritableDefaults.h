#pragma once

#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

// Settings whose file can never be written: a folder stands where the file should be, which stops
// every writer, root included.
class UnwritableDefaults
{
public:
    UnwritableDefaults() { QDir().mkpath(m_path); }

    UserDefaults &defaults() { return m_defaults; }
    // The line's ending that names the file a save could not write.
    QString failure() const { return m_defaults.writeFailureDescription(); }

private:
    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(QStringLiteral("larkspool.conf"));
    UserDefaults m_defaults {m_path};
};
