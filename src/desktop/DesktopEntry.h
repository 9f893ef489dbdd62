#pragma once
// The program's desktop entry, filled in from its template (data/brenmoor.desktop.in) for a
// program and the MIME type it opens. TryExec and Exec name the program so that a desktop
// launcher splits Exec back into exactly that path, whatever blanks, quotes, dollars,
// backslashes or percent signs it holds. The installation fills in the same values
// (data/install-entry.cmake).

#include <QByteArray>
#include <QString>

namespace brenmoor::desktop::entry {

QByteArray filled(const QByteArray& templateText, const QString& program, const QString& mimeType);

// Whether text is the template filled in for some program and type: the entry that a
// start of this program, wherever it ran from, writes.
bool isFilledIn(const QByteArray& templateText, const QByteArray& text);

} // namespace brenmoor::desktop::entry
