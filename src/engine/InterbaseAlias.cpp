/*
 * Supplies the fixed texts and the "KEY=value" lines for an INTRBASE alias, in the form
 * TSession::AddAlias takes; values are joined on unchecked.
 */
#include "engine/InterbaseAlias.h"

namespace brenmoor::engine::interbasealias {

QString driverType() {
    return QStringLiteral("INTRBASE");
}

QString defaultUserName() {
    return QStringLiteral("sysdba");
}

// DefaultPassThruMode is an index into this list (2 is SHARED NOAUTOCOMMIT), so a change of order
// must change that constant too.
const QStringList& passThruModes() {
    static const QStringList modes = {QStringLiteral("NOT SHARED"), QStringLiteral("SHARED AUTOCOMMIT"),
                                      QStringLiteral("SHARED NOAUTOCOMMIT")};
    return modes;
}

// DefaultQueryMode indexes this list in the same way: 1 is SERVER.
const QStringList& queryModes() {
    static const QStringList modes = {QStringLiteral("LOCAL"), QStringLiteral("SERVER")};
    return modes;
}

QStringList parameters(const QString& serverName, const QString& userName, const QString& passThruMode,
                       const QString& queryMode) {
    return {QStringLiteral("SERVER NAME=") + serverName, QStringLiteral("USER NAME=") + userName,
            QStringLiteral("SQLPASSTHRU MODE=") + passThruMode, QStringLiteral("SQLQRYMODE=") + queryMode};
}

} // namespace brenmoor::engine::interbasealias
