#pragma once

#include <QString>

#include <optional>
#include <utility>

// A value or the text of why there is none. What can fail for outside reasons (files, JSON,
// archives, replies, processes) returns this instead of throwing.
struct Unexpected {
    explicit Unexpected(QString message) : error(std::move(message)) {}
    QString error;
};

template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(const T &value) : m_value(value) {}
    Expected(T &&value) : m_value(std::move(value)) {}
    Expected(Unexpected unexpected) : m_error(std::move(unexpected.error)) {}

    bool has_value() const { return m_value.has_value(); }
    explicit operator bool() const { return has_value(); }

    // Reading the value of a failed result is a bug of the caller, not a reaction to input.
    T &value() & { Q_ASSERT(m_value); return *m_value; }
    const T &value() const & { Q_ASSERT(m_value); return *m_value; }
    T &&value() && { Q_ASSERT(m_value); return std::move(*m_value); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    template <typename U>
    T value_or(U &&fallback) const { return m_value ? *m_value : T(std::forward<U>(fallback)); }

    const QString &error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Unexpected unexpected) : m_failed(true), m_error(std::move(unexpected.error)) {}

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    const QString &error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};
