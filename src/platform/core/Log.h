#pragma once

#include <QString>

// Writes one whole line to standard output and flushes it. Safe from any thread: lines written
// by different threads never interleave.
void logLine(const QString &line);
