#pragma once
// The names of what a sync writes: desktop IDs, our MIME types and their icons.

#include <QString>
#include <set>

namespace brenmoor::desktop {

class DesktopNames {
public:
    // The program's own entry has the fixed name that an installation uses too; every
    // other command gets one after its type, made unique among those handed out.
    QString nextDesktopId(bool isSelf, const QString& typeKey);

    // "application/x-brenmoor-gdb" for ".gdb"
    static QString ownMimeType(const QString& extension);
    // The theme's icon name for a MIME type: "application-x-brenmoor-gdb".
    static QString iconName(const QString& mimeType);
    // The program's own entry, "brenmoor.desktop", as an installation names it too.
    static QString ownDesktopId();
    // The program's own icon in the theme.
    static QString ownIconName();

private:
    bool m_ownTaken = false;
    std::set<QString> m_taken;
};

} // namespace brenmoor::desktop
