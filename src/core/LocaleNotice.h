#pragma once
// Qt 6.5 and later, started where the environment names no UTF-8 locale (LANG unset,
// LC_ALL=C: a bare system), switch the character type to a UTF-8 locale and say so on stderr
// at every start. Qt reads file names and arguments as UTF-8 either way, as 6.4 does without
// a word, so the notice tells the user nothing but looks like a fault in every answer of a
// command-line tool.

namespace brenmoor::core::localenotice {

// Drops that notice and passes every other message on. Called before the application object
// is made, which is when Qt gives it.
void hush();

} // namespace brenmoor::core::localenotice
