#pragma once
// brenmoor-aliases test: opens an alias's database as the alias's user through Qt SQL's
// Firebird driver (QIBASE), reads the engine's version and the file's on-disk structure, and
// closes it again. A local path goes to the embedded engine, a server name (host:path,
// host/port:path) to that server. Nothing is written: neither the configuration nor the file.

#include "core/Result.h"
#include "engine/EngineConfig.h"

#include <QString>
#include <QTextStream>
#include <functional>

namespace brenmoor::aliases::connectioncheck {

// Prints one line (one object with json) on out; on any failure gives the reason under the
// alias's name and prints nothing. The password comes from ISC_PASSWORD, else, for a server
// and with a terminal on standard input, from a prompt without echo (on err).
core::Result<> run(const engine::Alias& alias, bool json, QTextStream& out, QTextStream& err);

namespace detail {

// What is installed beside the Firebird client that the driver loaded; the engine's messages
// name the Debian package of what is missing only.
struct Installation {
    QString clientSeries;                                 // "3.0", "4.0"; empty when the client is not known
    std::function<bool(const QString& series)> hasEngine; // firebird<series>-server-core's embedded engine
    std::function<bool(const QString& series)> hasTools;  // firebird<series>-utils' gbak
};

// The engine's message (its SQL code, "-820"), with what it leaves unsaid for the user of this
// system: who made a file of another on-disk structure and how to move it, and the package of
// an embedded engine that is missing.
QString engineMessage(const QString& message, const QString& code, bool onServer, const Installation& installation);

} // namespace detail

} // namespace brenmoor::aliases::connectioncheck
