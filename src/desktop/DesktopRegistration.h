#pragma once
// Brings the user's desktop (XDG shared MIME database, desktop entries, mimeapps.list,
// icon theme) in line with the file types registered under HKEY_CLASSES_ROOT, as the
// system shell would read them on Windows.

#include "core/Result.h"
#include "desktop/DesktopPlan.h"
#include "registry/RegistryStore.h"

#include <QString>

namespace brenmoor::desktop {

class DesktopRegistration {
public:
    enum class Mode {
        SetUp, // the user asked to register: also make this program the type's default
        Open,  // a start with a file: keep the association current, never take the default
    };

    using IconSource = DesktopPlan::IconSource;

    // Writes and runs nothing when the registered types are what was last brought to the
    // desktop. A failure carries one sentence for the user.
    static core::Result<> Sync(RegistryStore& store, Mode mode, const QString& executablePath,
                               const IconSource& ownIcon);
};

} // namespace brenmoor::desktop
