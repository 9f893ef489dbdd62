#pragma once
// The one way code below the session reports an outcome: a value, or an error that carries
// the message for the user (the file and the system's reason, or the engine's text) and,
// for the engine, its status code beside it. A failure is never an empty string.

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace brenmoor::core {

class Error {
public:
    explicit Error(QString message, std::uint32_t code = 0) : m_message(std::move(message)), m_code(code) {}

    const QString& message() const { return m_message; }
    // The engine's status for a failed call; 0 where there is none.
    std::uint32_t code() const { return m_code; }

private:
    QString m_message;
    std::uint32_t m_code = 0;
};

template <typename T = void> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only on success.
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    const T& operator*() const& { return *m_value; }

    // Only on failure.
    const Error& error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<Error> m_error;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default; // success
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only on failure.
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

// A failure: `return fail(message);` in a function that returns any Result.
inline Error fail(QString message, std::uint32_t code = 0) {
    return Error(std::move(message), code);
}

} // namespace brenmoor::core
