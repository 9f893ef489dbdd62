#pragma once
// Reads the engine's parameter string, NAME:"value";NAME:"value". It has no escapes, so
// a value ends only where `";` is followed by a name and `:"`, or at the final quote;
// a lone `"` or `;` inside a value is kept as it is.

#include "core/Result.h"

#include <QList>
#include <QPair>
#include <QString>

namespace brenmoor::engine::parameterstring {

using Parameters = QList<QPair<QString, QString>>;

// The names and values in order; a failure's code is status::InvalidParameter.
core::Result<Parameters> parse(const QString& text);

} // namespace brenmoor::engine::parameterstring
