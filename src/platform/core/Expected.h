/*
 * Holds either a result or the Error that replaced it, so a failing step returns its reason
 * instead of throwing. The void form carries only the failure. Callers test ok() or the bool
 * conversion before reaching value() or error().
 */
#pragma once

#include <QString>

#include <utility>
#include <variant>

// A failure with a readable description, printed as it stands.
struct Error
{
    QString description;
};

// A value, or the error that kept it from being made.
template<typename T>
class [[nodiscard]] Expected
{
public:
    Expected(T value)
        : m_state(std::move(value))
    { }
    Expected(Error error)
        : m_state(std::move(error))
    { }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    // std::get throws std::bad_variant_access when the state holds an Error, so test ok() first.
    const T &value() const & { return std::get<T>(m_state); }
    T &value() & { return std::get<T>(m_state); }
    T &&value() && { return std::get<T>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    const Error &error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

template<>
class [[nodiscard]] Expected<void>
{
public:
    // Default construction means success, and error() then returns a default-built Error.
    Expected() = default;
    Expected(Error error)
        : m_error(std::move(error))
        , m_failed(true)
    { }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return m_error; }

private:
    Error m_error;
    bool m_failed = false;
};
