#pragma once
// The family that every failure raised as an exception belongs to (the registry object, the
// session, the engine): callers that turn failures into a message catch this one type and
// read Message().

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

namespace brenmoor::core {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    QString Message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what; // UTF-8 copy kept alive for what()
};

} // namespace brenmoor::core
