#pragma once
// The window's file-type component as the window sets it up. Inline, so that a tool or a
// test that registers the type without the window links none of it.

#include "components/ShellExt.h"

#include <QIcon>
#include <QString>

namespace brenmoor::app {

inline void setUpShellExt(components::TShellExt& ext) {
    // In this order: OpenWith is ignored while OpenWithMe is true, and assigning
    // OpenWithMe true is what puts this program's path into OpenWith.
    ext.SetIcon(QIcon(QStringLiteral(":/icons/shellext.ico")));
    ext.SetIconIndex(0);
    ext.SetExtDescription(QStringLiteral("InterBase Database File"));
    ext.SetFileDescription(QStringLiteral("InterBase Database"));
    ext.SetExtension(QStringLiteral(".gdb"));
    ext.SetOpenWith(components::TShellExt::SelfPlaceholder);
    ext.SetOpenWithMe(true);
    ext.SetParamString(QStringLiteral("%1"));
}

} // namespace brenmoor::app
