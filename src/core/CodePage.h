#pragma once
// Windows code pages as numbers (1252, 850, 65001 = UTF-8 ...), converted with iconv.
// A character that the target page cannot hold is reported, never replaced by "?".

#include "core/Result.h"

#include <QByteArray>
#include <QString>

namespace brenmoor::core::codepage {

constexpr int Utf8 = 65001;

// $BRENMOOR_ANSI_CP / $BRENMOOR_OEM_CP, else 65001 (Qt's text on Linux is UTF-8).
// A value that is not a number gives -1, which every conversion then refuses.
int ansi();
int oem();

// Text to bytes of the page; a failure names a character that the page cannot hold.
Result<QByteArray> encode(const QString& text, int codePage);
// Bytes of the page to text; fails on bytes the page does not define.
Result<QString> decode(const QByteArray& bytes, int codePage);
// Bytes of one page to bytes of another (the character-to-OEM conversion).
Result<QByteArray> convert(const QByteArray& bytes, int from, int to);

} // namespace brenmoor::core::codepage
