#include "engine/InterbaseAlias.h"

namespace brenmoor::engine {

QString InterbaseAlias::driverType() {
    return QStringLiteral("INTRBASE");
}

QString InterbaseAlias::defaultUserName() {
    return QStringLiteral("sysdba");
}

const QStringList& InterbaseAlias::passThruModes() {
    static const QStringList modes = {QStringLiteral("NOT SHARED"), QStringLiteral("SHARED AUTOCOMMIT"),
                                      QStringLiteral("SHARED NOAUTOCOMMIT")};
    return modes;
}

const QStringList& InterbaseAlias::queryModes() {
    static const QStringList modes = {QStringLiteral("LOCAL"), QStringLiteral("SERVER")};
    return modes;
}

QStringList InterbaseAlias::parameters(const QString& serverName, const QString& userName, const QString& passThruMode,
                                       const QString& queryMode) {
    return {QStringLiteral("SERVER NAME=") + serverName, QStringLiteral("USER NAME=") + userName,
            QStringLiteral("SQLPASSTHRU MODE=") + passThruMode, QStringLiteral("SQLQRYMODE=") + queryMode};
}

} // namespace brenmoor::engine
