#pragma once
// The alias the program makes for a database file, the same whether the window or
// brenmoor-aliases makes it: its driver type, the parameter list the session is handed, the
// choices of the two modes in the order the window offers them, and the window's defaults.

#include <QString>
#include <QStringList>

namespace brenmoor::engine::interbasealias {

QString driverType();      // "INTRBASE"
QString defaultUserName(); // "sysdba"

// The values of SQLPASSTHRU MODE and of SQLQRYMODE, as the window lists them.
const QStringList& passThruModes();
const QStringList& queryModes();
// The window's first choice in each list: SHARED NOAUTOCOMMIT, SERVER.
constexpr int DefaultPassThruMode = 2;
constexpr int DefaultQueryMode = 1;

// The session's parameter list: one "KEY=value" line per parameter, in the engine's order,
// each value as given (an empty one is a line the session leaves out).
QStringList parameters(const QString& serverName, const QString& userName, const QString& passThruMode,
                       const QString& queryMode);

} // namespace brenmoor::engine::interbasealias
