#pragma once
// Writing the planned files, and removing the files of an earlier sync that are no longer
// wanted. Every write goes through AtomicFile.

#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

namespace brenmoor::desktop {

class DesktopFiles {
public:
    // Replaces a file when its content differs; a file that already holds the bytes is not
    // even locked, so an unchanged desktop sees no write at all. The value tells whether
    // the file was written.
    static core::Result<bool> writeIfChanged(const QString& path, const QByteArray& bytes);

    // Writes each file that differs; the value lists those written.
    static core::Result<QStringList> writeAll(const std::map<QString, QByteArray>& files);

    // Removes the files of an earlier sync that are not wanted now. Only files inside the
    // given folders are ever removed, whatever the list names. The value lists those removed.
    static core::Result<QStringList>
    removeStale(const QStringList& earlier, const std::map<QString, QByteArray>& wanted, const QStringList& folders);

    // Whether path lies inside folder.
    static bool isUnder(const QString& path, const QString& folder);
};

} // namespace brenmoor::desktop
