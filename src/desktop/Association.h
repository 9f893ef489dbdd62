#pragma once
// One line of the desktop's table of applications: a MIME type opens with a desktop entry.

#include <QString>

namespace brenmoor::desktop {

struct Association {
    QString mimeType;
    QString desktopId;
};

} // namespace brenmoor::desktop
