#pragma once
// Where the user's data and settings live, as the XDG Base Directory rules say: an
// environment value counts only when it is an absolute path (QStandardPaths takes a
// relative one too, which the rules forbid).

#include <QString>
#include <QStringList>

namespace brenmoor::core::xdgpaths {

// $XDG_DATA_HOME, or $HOME/.local/share
QString dataHome();
// $XDG_CONFIG_HOME, or $HOME/.config
QString configHome();
// The system's data folders: the absolute ones of $XDG_DATA_DIRS, or /usr/local/share
// and /usr/share; the data home, cleaned, is left out, as is any folder named twice.
QStringList dataDirs(const QString& dataHome);
// The value of overrideVar when it is set and not empty; otherwise base + "/" + relative.
QString storePath(const char* overrideVar, const QString& base, const QString& relative);

} // namespace brenmoor::core::xdgpaths
