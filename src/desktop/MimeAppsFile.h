#pragma once
// The user's mimeapps.list as a file: our associations go in under a lock, and a file that
// already holds them is neither locked nor written.

#include "core/Result.h"
#include "desktop/Association.h"

#include <QString>
#include <vector>

namespace brenmoor::desktop {

class MimeAppsFile {
public:
    static QString path(const QString& configHome);

    // takeDefault: the set-up run, which also makes each entry its type's default.
    // A file that cannot be read as a list is left as it is, and the result says why.
    static core::Result<> apply(const QString& path, const std::vector<Association>& associations, bool takeDefault);
};

} // namespace brenmoor::desktop
