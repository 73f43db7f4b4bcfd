#pragma once

#include <QString>

// Writes one whole line to standard output and flushes it. Safe from any thread: lines written
// by different threads never interleave.
void logLine(const QString &line);

// A value from outside (a name, a file name, a setting) as a log line carries it: whole when it
// is short, else its start followed by how long it is, so that no value makes a line of
// megabytes.
QString logValue(const QString &value);
