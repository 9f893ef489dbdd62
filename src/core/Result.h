#pragma once
// The one way code below the session reports an outcome: a value, or an error that carries
// the texts for the user (the file and the system's reason, or the engine's texts, the most
// general first) and, for the engine, its status code beside it. A failure is never empty.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace brenmoor::core {

// The line of a text file that a failure is about, apart from the message's wording, so that
// a command-line tool can print it as "FILE:LINE: reason". file is empty until a caller that
// knows the file fills it in.
struct ErrorLine {
    QString file;
    qsizetype line = 0;
    QString reason;
};

class Error {
public:
    explicit Error(QString text, std::uint32_t code = 0) : m_texts{std::move(text)}, m_code(code) {}

    const QStringList& texts() const { return m_texts; }
    // The texts one per line.
    QString message() const { return m_texts.join(QLatin1Char('\n')); }
    // The engine's status for a failed call; 0 where there is none.
    std::uint32_t code() const { return m_code; }
    // Set where the failure is about one line of a file.
    const std::optional<ErrorLine>& line() const { return m_line; }
    Error& setLine(ErrorLine line) {
        m_line = std::move(line);
        return *this;
    }

    // This failure as the reason for a more general one: what, then these texts.
    Error under(const QString& what, std::uint32_t code) const {
        Error outer(what, code);
        outer.m_texts += m_texts;
        return outer;
    }

private:
    QStringList m_texts;
    std::uint32_t m_code = 0;
    std::optional<ErrorLine> m_line;
};

namespace detail {
// A value asked of a failure, or an error of a success, is a fault in the caller.
[[noreturn]] inline void misused(const char* what) {
    qFatal("Result: %s", what);
}
} // namespace detail

template <typename T = void> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    // Anything a T is made of: std::nullopt for a Result<std::optional<...>>, say.
    template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
             !std::is_same_v<std::decay_t<U>, Error>) Result(U&& value)
        : m_value(std::in_place, std::forward<U>(value)) {}
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    // Not for Result<bool>, where "if (result)" would read as the value.
    explicit operator bool() const requires(!std::is_same_v<T, bool>) { return ok(); }

    const T& value() const& { return checked(m_value, "value() of a failure"); }
    T& value() & { return checked(m_value, "value() of a failure"); }
    T&& value() && { return std::move(checked(m_value, "value() of a failure")); }

    const Error& error() const { return checked(m_error, "error() of a success"); }

private:
    template <typename O> static auto& checked(O& held, const char* what) {
        if (!held) {
            detail::misused(what);
        }
        return *held;
    }

    std::optional<T> m_value;
    std::optional<Error> m_error;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default; // success
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }

    const Error& error() const {
        if (!m_error) {
            detail::misused("error() of a success");
        }
        return *m_error;
    }

private:
    std::optional<Error> m_error;
};

// A failure: `return fail(message);` in a function that returns any Result.
inline Error fail(QString message, std::uint32_t code = 0) {
    return Error(std::move(message), code);
}

} // namespace brenmoor::core
