#pragma once
// brenmoor-aliases test: opens an alias's database as the alias's user through Qt SQL's
// Firebird driver (QIBASE), reads the engine's version and the file's on-disk structure, and
// closes it again. A local path goes to the embedded engine, a server name (host:path,
// host/port:path) to that server. Nothing is written: neither the configuration nor the file.

#include "core/Result.h"
#include "engine/EngineConfig.h"

#include <QTextStream>

namespace brenmoor::aliases::connectioncheck {

// Prints one line (one object with json) on out; on any failure gives the reason under the
// alias's name and prints nothing. The password comes from ISC_PASSWORD, else, for a server
// and with a terminal on standard input, from a prompt without echo (on err).
core::Result<> run(const engine::Alias& alias, bool json, QTextStream& out, QTextStream& err);

} // namespace brenmoor::aliases::connectioncheck
