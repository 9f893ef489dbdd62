#include "core/XdgPaths.h"

#include <QDir>

namespace brenmoor::core {

namespace {
QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString xdgFolder(const char* var, const char* fallbackUnderHome) {
    const QString value = qEnvironmentVariable(var);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(homeFolder() + QLatin1Char('/') + QLatin1String(fallbackUnderHome));
}
} // namespace

QString XdgPaths::dataHome() {
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

QString XdgPaths::configHome() {
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

QString XdgPaths::storePath(const char* overrideVar, const QString& base, const QString& relative) {
    const QString value = qEnvironmentVariable(overrideVar);
    if (!value.isEmpty()) {
        return value;
    }
    return base + QLatin1Char('/') + relative;
}

} // namespace brenmoor::core
