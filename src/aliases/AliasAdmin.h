#pragma once
// The engine's aliases from the command line: list them, show one, open one's database (test),
// add one as the window does, remove one, and say which configuration file holds them. Reads
// and changes the engine's configuration through the engine library only (an addition through
// the window's own session), so a change takes the same lock, reads the file afresh and
// replaces it atomically, as every other writer does.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace brenmoor::aliases::aliasadmin {

enum ExitCode { Success = 0, Failure = 1, Usage = 2 };

// arguments: the command line, the program's own name first. Prints to out (standard
// output) and err; output that could not be written is a failure.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace brenmoor::aliases::aliasadmin
