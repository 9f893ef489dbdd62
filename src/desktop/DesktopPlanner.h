#pragma once
// Fills a DesktopPlan one group of file types (those sharing an open command) at a time:
// a desktop entry per group, our MIME types in one package, the program's icon at every
// theme size when a type names the program. The icon is drawn only then.

#include "desktop/DesktopEntry.h"
#include "desktop/DesktopNames.h"
#include "desktop/DesktopPlan.h"
#include "desktop/MimePackage.h"

#include <map>
#include <optional>
#include <vector>

namespace brenmoor::desktop {

class DesktopPlanner {
public:
    DesktopPlanner(const QString& executablePath, DesktopPlan::IconSource ownIcon, const QString& dataHome,
                   const SystemMimeTypes& system);

    void addGroup(const std::vector<FileType>& members);
    DesktopPlan finish();

private:
    using Pngs = std::map<int, QByteArray>; // side -> PNG

    void addType(const FileType& type, const QString& id, DesktopEntry& entry);
    const Pngs& ownPngs();
    QString iconPath(int side, const char* context, const QString& name) const;

    DesktopPlan m_plan;
    QString m_exe;
    DesktopPlan::IconSource m_ownIcon;
    QString m_dataHome;
    const SystemMimeTypes& m_system;
    DesktopNames m_names;
    MimePackage m_package;
    bool m_iconWanted = false;
    std::optional<Pngs> m_pngs;
};

} // namespace brenmoor::desktop
