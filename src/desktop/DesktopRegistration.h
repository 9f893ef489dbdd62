#pragma once
// Puts the program's desktop files (its entry, the .gdb type's MIME package and the icons,
// compiled in from data/) into the user's data folder, and makes the program an application
// for the type in mimeapps.list. A start writes only the files that differ from what is on
// disk, so an unchanged desktop costs a read of each and a damaged one is mended.

#include "core/Result.h"

#include <QString>

namespace brenmoor::desktop::registration {

enum class Mode {
    SetUp, // the user asked to register: also make this program the type's default
    Open,  // a start with a file: keep the association, never take the default
};

// program: the running program, as the entry names it. A program installed for the
// system (its entry, the template filled in for it, comes first in $XDG_DATA_DIRS)
// keeps no copy in the home and removes those a start wrote. A failure carries one
// sentence for the user.
core::Result<> sync(Mode mode, const QString& program);

} // namespace brenmoor::desktop::registration
