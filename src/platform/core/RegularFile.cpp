#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

Expected<std::unique_ptr<QFile>> open(const QString &path, qint64 maxBytes)
{
    // Without blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Error {error == ELOOP ? QStringLiteral("it is a link")
                                     : QString::fromLocal8Bit(std::strerror(error))};
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Error {QStringLiteral("it is not a regular file")};
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        return Error {QStringLiteral("it is larger than %1 bytes").arg(maxBytes)};
    }
    // Reads of a regular file never wait for long; they block as usual from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Error {file->errorString()};
    }
    return file;
}

} // namespace RegularFile
