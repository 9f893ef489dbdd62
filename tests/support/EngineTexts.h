#pragma once
// The engine's texts that tests compare whole, spelled out here once: a test that read
// the production constant could not catch a wrong text.

#include <QString>

namespace brenmoor::test {

inline const QString NameNotUniqueText = QStringLiteral("Name not unique in this context.");

} // namespace brenmoor::test
