#pragma once
// The file-type component set up as the main window sets it up, but pointed at a given
// program path, for tests and tools that register without building the window.

#include "components/ShellExt.h"

#include <QString>

namespace brenmoor::test {

inline void setUpAsMainWindow(components::TShellExt& ext, const QString& program) {
    ext.SetIconIndex(0);
    ext.SetExtDescription(QStringLiteral("InterBase Database File"));
    ext.SetFileDescription(QStringLiteral("InterBase Database"));
    ext.SetExtension(QStringLiteral(".gdb"));
    ext.SetOpenWithMe(false);
    ext.SetOpenWith(program);
    ext.SetParamString(QStringLiteral("%1"));
}

} // namespace brenmoor::test
