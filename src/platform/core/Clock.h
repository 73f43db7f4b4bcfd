#pragma once

#include <QDateTime>

// The source of the current time. Code that stamps or compares times takes a Clock so tests can
// hold time still.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The system's clock, in UTC.
    static const Clock &system();
};
