/*
 * Sets a variable for one scope and puts back afterwards exactly what was there before: the old
 * bytes, or no variable at all.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Sets an environment variable for its own lifetime, then restores the earlier value.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
    {
        // A variable that is set but empty counts as set, so it comes back empty rather than
        // unset.
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    // The name is kept by pointer, not copied: the caller's string must outlive this object.
    const char *m_name;
    std::optional<QByteArray> m_previous;
};
