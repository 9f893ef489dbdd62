#pragma once
// brenmoor-aliases test: opens an alias's database as the alias's user through Qt SQL's
// Firebird driver (QIBASE), reads what a database administrator asks of it first (the engine's
// and the client's versions, the on-disk structure, page size, dialect, character set, forced
// writes, creation and owner), and closes it again. A local path goes to the embedded engine,
// a name on a server (host:path, host/port:path, ...) to that server. Nothing is written:
// neither the configuration nor the file.

#include "engine/EngineConfig.h"

#include <QDateTime>
#include <QString>
#include <QTextStream>
#include <functional>
#include <optional>
#include <variant>

namespace brenmoor::aliases::connectioncheck {

// What the open found.
struct Facts {
    QString user;            // as the engine knows it ("SYSDBA")
    bool onServer = false;   // the engine is a server's, not the embedded one
    QString engineVersion;   // the engine's ("3.0.11")
    QString clientVersion;   // the client library's, with its build ("3.0.11.33637")
    QString onDiskStructure; // "12.0"
    int pageSize = 0;
    int dialect = 0;
    QString characterSet; // the default one; "NONE" when none was set
    bool forcedWrites = false;
    QDateTime created; // in the engine's time, without a zone
    QString owner;
    qint64 openMs = 0; // how long the open took, in whole milliseconds
};

// Why it did not open: the reason, and the engine's SQL code when the engine refused.
struct Refusal {
    QString reason;
    std::optional<int> sqlCode;
};

// The password comes from ISC_PASSWORD, else, for a server and with a terminal on standard
// input, from a prompt without echo (on err); end of input at the prompt cancels.
std::variant<Facts, Refusal> open(const engine::Alias& alias, QTextStream& err);

namespace detail {

// What is installed beside the Firebird client that the driver loaded; the engine's messages
// name the Debian package of what is missing only.
struct Installation {
    QString clientSeries;                                 // "3.0", "4.0"; empty when the client is not known
    std::function<bool(const QString& series)> hasEngine; // firebird<series>-server-core's embedded engine
    std::function<bool(const QString& series)> hasTools;  // firebird<series>-utils' gbak
};

// How the client was asked: the name it was given, whether that is on a server, and whether
// a password was given.
struct Attempt {
    QString database;
    bool onServer = false;
    bool withPassword = true;
};

// The engine's message (its SQL code, "-820"), with what it leaves unsaid for the user of this
// system: who made a file of another on-disk structure and how to move it, the package of an
// embedded engine that is missing, the password that was not given, and the lock folder of
// another user.
QString engineMessage(const QString& message, const QString& code, const Attempt& attempt,
                      const Installation& installation);

} // namespace detail

} // namespace brenmoor::aliases::connectioncheck
