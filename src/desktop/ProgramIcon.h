#pragma once
// The program's own icon as the desktop's icon theme gets it.

#include <QByteArray>

namespace brenmoor::desktop {

class ProgramIcon {
public:
    // PNG bytes at size x size pixels; empty when the icon cannot be drawn. Needs a
    // QGuiApplication.
    static QByteArray png(int size);
};

} // namespace brenmoor::desktop
