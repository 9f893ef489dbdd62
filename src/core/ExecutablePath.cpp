/*
 * Takes the program's path from Linux's /proc/self/exe link, and from Qt where that link cannot be
 * read.
 */
#include "core/ExecutablePath.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace brenmoor::core::executablepath {

QString fromProcLink(const QString& linkText) {
    static const QString deleted = QStringLiteral(" (deleted)");
    if (linkText.endsWith(deleted)) {
        const QString stripped = linkText.chopped(deleted.size());
        // Without a file at the shorter path the text stays whole.
        if (QFileInfo(stripped).isFile()) {
            return stripped;
        }
    }
    return linkText;
}

QString current() {
#ifdef __linux__
    char buf[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n > 0) {
        // readlink writes no terminating zero, so n must bound the text.
        return fromProcLink(QString::fromLocal8Bit(buf, static_cast<qsizetype>(n)));
    }
#endif
    return QCoreApplication::applicationFilePath();
}

} // namespace brenmoor::core::executablepath
