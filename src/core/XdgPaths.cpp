/*
 * Turns environment variables into folder paths, with fixed defaults behind them.
 */
#include "core/XdgPaths.h"

#include <QDir>

namespace brenmoor::core::xdgpaths {

namespace {
QString xdgFolder(const char* var, const char* fallbackUnderHome) {
    const QString value = qEnvironmentVariable(var);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome));
}
} // namespace

QString dataHome() {
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

QString configHome() {
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

QStringList dataDirs(const QString& dataHome) {
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir)) {
            dirs << QDir::cleanPath(dir);
        }
    }
    // A variable that holds only relative folders, such as "share:data", ends here too.
    if (dirs.isEmpty()) {
        dirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    }
    // Both sides are cleaned, so a data home of "/home/u/share/" matches "/home/u/share". This
    // follows the choice of defaults: a variable naming just the data home gives an empty list.
    dirs.removeAll(QDir::cleanPath(dataHome));
    dirs.removeDuplicates();
    return dirs;
}

QString storePath(const char* overrideVar, const QString& base, const QString& relative) {
    const QString value = qEnvironmentVariable(overrideVar);
    // The override is returned as it stands, neither cleaned nor required to be absolute.
    if (!value.isEmpty()) {
        return value;
    }
    return base + QLatin1Char('/') + relative;
}

} // namespace brenmoor::core::xdgpaths
