#pragma once
// The full path of the program file that is running, as the system reports it.

#include <QString>

namespace brenmoor::core::executablepath {

QString current();
// The rule behind current(), given the link's text: when the program file was replaced
// while running, Linux ends the link with " (deleted)"; the path without it is used when
// a file stands there now (an update installed the program anew).
QString fromProcLink(const QString& linkText);

} // namespace brenmoor::core::executablepath
