#pragma once
// Brings the user's desktop (XDG shared MIME database, desktop entries, mimeapps.list,
// icon theme) in line with the file types registered under HKEY_CLASSES_ROOT, as the
// system shell would read them on Windows.

#include "registry/RegistryStore.h"

#include <QByteArray>
#include <QString>
#include <functional>

class DesktopRegistration {
public:
    enum class Mode {
        SetUp, // the user asked to register: also make this program the type's default
        Open,  // a start with a file: keep the association current, never take the default
    };

    // The program's own icon as PNG bytes at size x size pixels; used when a DefaultIcon
    // names this program.
    using IconSource = std::function<QByteArray(int size)>;

    // Writes and runs nothing when the registered types are what was last brought to the
    // desktop. On failure returns false and sets error to a sentence for the user.
    static bool Sync(RegistryStore& store, Mode mode, const QString& executablePath, const IconSource& ownIcon,
                     QString& error);
};
