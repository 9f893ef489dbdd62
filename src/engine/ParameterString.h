#pragma once
// Reads the engine's parameter string, NAME:"value";NAME:"value". It has no escapes, so
// a value ends only where `";` is followed by a name and `:"`, or at the final quote;
// a lone `"` or `;` inside a value is kept as it is.

#include <QList>
#include <QPair>
#include <QString>

namespace brenmoor::engine {

class ParameterString {
public:
    using Parameters = QList<QPair<QString, QString>>;

    // On failure returns false and sets error.
    static bool parse(const QString& text, Parameters& out, QString& error);
};

} // namespace brenmoor::engine
