/*
 * Makes a plan by grouping the types by command and passing each group to one DesktopPlanner,
 * whose finish returns the result. leaveToInstallation is for a finished plan and thins only its
 * files; the associations stay.
 */
#include "desktop/DesktopPlan.h"

#include "desktop/DesktopPlanner.h"

#include <QFileInfo>

#include <algorithm>

namespace brenmoor::desktop {

namespace {

// Types that share a command share one desktop entry.
std::vector<std::vector<FileType>> groupByCommand(const std::vector<FileType>& types) {
    std::vector<std::vector<FileType>> groups;
    for (const FileType& type : types) {
        // Groups are never empty, so front() is valid, and they keep the order of first
        // appearance: commands A, B, A give {A, A} and {B}.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& group) { return group.front().command == type.command; });
        if (it == groups.end()) {
            groups.push_back({type});
        } else {
            it->push_back(type);
        }
    }
    return groups;
}

} // namespace

DesktopPlan DesktopPlan::make(const std::vector<FileType>& types, const QString& executablePath,
                              const IconSource& ownIcon, const QString& dataHome, const SystemMimeTypes& system) {
    DesktopPlanner planner(executablePath, ownIcon, dataHome, system);
    for (const std::vector<FileType>& group : groupByCommand(types)) {
        planner.addGroup(group);
    }
    return planner.finish();
}

void DesktopPlan::leaveToInstallation(const QString& dataHome, const QString& systemDataDir) {
    const QString home = dataHome + QLatin1Char('/');
    std::erase_if(files, [&](const auto& file) {
        // Only existence counts, not content: with dataHome "/h/share",
        // "/h/share/mime/packages/brenmoor.xml" is dropped if the same
        // "mime/packages/brenmoor.xml" exists under systemDataDir.
        return file.first.startsWith(home) &&
               QFileInfo::exists(systemDataDir + QLatin1Char('/') + file.first.mid(home.size()));
    });
}

QString DesktopPlan::mimePackagePath(const QString& dataHome) {
    return dataHome + QStringLiteral("/mime/packages/brenmoor.xml");
}

} // namespace brenmoor::desktop
