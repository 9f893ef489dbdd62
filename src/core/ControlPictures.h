#pragma once
// Text for one line of a label or a terminal: a line break would push the rest out of the
// line, a tab would split a field, and other control characters show as nothing or a box, so
// each is replaced by its own Unicode control picture (U+2400 on). Everything else stays.

#include <QString>

namespace brenmoor::core::controlpictures {

QString shown(const QString& text);

} // namespace brenmoor::core::controlpictures
