#include "Log.h"

#include <cstdio>
#include <mutex>

namespace {
// Enough for any name a person reads.
constexpr qsizetype maximumLogValueLength = 200;
} // namespace

void logLine(const QString &line)
{
    static std::mutex mutex;
    const QByteArray bytes = line.toUtf8() + '\n';
    const std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QString logValue(const QString &value)
{
    if (value.size() <= maximumLogValueLength)
        return value;
    // Not cut inside a surrogate pair.
    qsizetype end = maximumLogValueLength;
    if (value.at(end - 1).isHighSurrogate())
        --end;
    return value.left(end) + QStringLiteral("... (%1 characters)").arg(value.size());
}
