#pragma once
// Shortens a file path to a pixel width by replacing its leading folder names with "...",
// keeping the root, the file name and the folders nearest to it. Knows nothing of widgets:
// the caller supplies how wide a text is.

#include <QString>
#include <functional>

namespace brenmoor::core::pathshortener {

using WidthMeasure = std::function<int(const QString&)>;

// The text to show for `text` in `maxWidth` pixels. A text that fits comes back whole.
//
// A path that starts with a drive ("C:") follows the classic rule to the letter: folders
// are dropped from the left until "C:\...\rest" fits; a drive and a name alone still gain
// "\...", and a text without a backslash stays whole.
//
// Other texts get the same rule with their own root and separator: "/" paths use "/" and
// no root ("/.../db.gdb"), "\\server\share" stands where a drive stands, a relative path
// has no root ("...\db.gdb", separator "\" when it holds one, otherwise "/"). A path with
// no folder to drop stays whole.
//
// When every folder is dropped and the result is still too wide, it is returned anyway.
QString shorten(const QString& text, int maxWidth, const WidthMeasure& width);

} // namespace brenmoor::core::pathshortener
