#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

// A small file system of its own (tmpfs) mounted on an existing folder for as long as this
// object exists, for a test of a full disk or of a read-only file system. Mounting needs root:
// a test skips when it is not mounted, saying why.
class ScopedSmallFileSystem
{
public:
    // size as mount takes it: "64k", "2m".
    ScopedSmallFileSystem(const QString &folder, const char *size)
        : m_mountPoint(QFile::encodeName(folder))
    {
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        m_mounted
            = ::mount("tmpfs", m_mountPoint.constData(), "tmpfs", 0, options.constData()) == 0;
        if (!m_mounted)
            m_failure = std::strerror(errno);
    }
    ~ScopedSmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_mountPoint.constData(), MNT_DETACH);
    }
    ScopedSmallFileSystem(const ScopedSmallFileSystem &) = delete;
    ScopedSmallFileSystem &operator=(const ScopedSmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    // Why the last mount failed.
    const std::string &failure() const { return m_failure; }

    // Mounts it again for reading only; false, saying why in failure(), when that fails.
    bool remountReadOnly()
    {
        if (::mount(nullptr, m_mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
            == 0)
            return true;
        m_failure = std::strerror(errno);
        return false;
    }

    // Writes the file at path until the file system it is on takes no more, then gives back
    // roomLeft bytes (whole pages of 4096): a disk nearly full, which takes the start of a
    // larger write and refuses the rest. False when the file cannot be made.
    static bool fillUp(const QString &path, qint64 roomLeft = 0)
    {
        QFile filler(path);
        // Unbuffered: no refused write is left over to be tried again.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        while (filler.write(QByteArray(4096, 'x')) == 4096) { }
        return filler.resize(std::max<qint64>(0, filler.size() - roomLeft));
    }

private:
    const QByteArray m_mountPoint;
    bool m_mounted = false;
    std::string m_failure;
};
