// The registered open command as a desktop entry's Exec line: split, quoted, escaped, and
// read back from the entry's text as the program a launcher starts.

#include "desktop/DesktopEntry.h"

#include <gtest/gtest.h>

using brenmoor::desktop::DesktopEntry;

namespace {

// The registered command as the desktop entry's Exec line in the file.
struct ExecCase {
    const char* command;
    const char* exec;
};

class ExecLine : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecLine, KeepsEveryCharacterOfTheProgramAndArguments) {
    const QString command = QString::fromUtf8(GetParam().command);
    const QStringList args = DesktopEntry::splitCommand(command);
    EXPECT_EQ(DesktopEntry::escapeValue(DesktopEntry::execFromArguments(args)).toStdString(), GetParam().exec);

    DesktopEntry entry;
    entry.exec = DesktopEntry::execFromArguments(args);
    EXPECT_EQ(DesktopEntry::startedProgram(entry.text()), args.front());
}

TEST(StartedProgram, IsReadFromTheMainGroupOnly) {
    EXPECT_EQ(DesktopEntry::startedProgram("[Desktop Action new]\nExec=/usr/bin/other\n"
                                           "[Desktop Entry]\nName=B\nExec = /usr/bin/brenmoor %f\n"),
              QStringLiteral("/usr/bin/brenmoor"));
    EXPECT_EQ(DesktopEntry::startedProgram("[Desktop Entry]\nName=B\nTryExec=/usr/bin/brenmoor\n"), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ExecLine,
    ::testing::Values(
        ExecCase{.command = R"("/usr/bin/brenmoor" "%1")", .exec = R"(/usr/bin/brenmoor %f)"},
        ExecCase{.command = R"("/opt/My Apps/brenmoor" "%1")", .exec = R"("/opt/My Apps/brenmoor" %f)"},
        ExecCase{.command = R"("/opt/it's/brenmoor" "%1")", .exec = R"("/opt/it's/brenmoor" %f)"},
        ExecCase{.command = R"("/opt/a"b/brenmoor" "%1")", .exec = R"("/opt/a\\"b/brenmoor" %f)"},
        ExecCase{.command = R"("/opt/$HOME/brenmoor" "%1")", .exec = R"("/opt/\\$HOME/brenmoor" %f)"},
        ExecCase{.command = R"("/opt/a\b/brenmoor" "%1")", .exec = R"("/opt/a\\\\b/brenmoor" %f)"},
        ExecCase{.command = R"("/opt/a\/brenmoor" "%1")", .exec = R"("/opt/a\\\\/brenmoor" %f)"},
        ExecCase{.command = R"("/opt/`id`/brenmoor" "%1")", .exec = R"("/opt/\\`id\\`/brenmoor" %f)"},
        ExecCase{.command = R"("/usr/bin/brenmoor" "--title=100%" "%1")",
                 .exec = R"(/usr/bin/brenmoor --title=100%% %f)"},
        ExecCase{.command = R"("/opt/50% off/brenmoor" "%1")",
                 .exec = R"(/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" "/opt/50%% off/brenmoor" %f)"},
        ExecCase{.command = "\"/opt/Daten \xc3\xa9t\xc3\xa9/brenmoor\" \"%1\"",
                 .exec = "\"/opt/Daten \xc3\xa9t\xc3\xa9/brenmoor\" %f"},
        ExecCase{.command = R"(/usr/bin/brenmoor %1)", .exec = R"(/usr/bin/brenmoor %f)"},
        ExecCase{.command = R"("/usr/bin/brenmoor" "--db=%1" "%*")", .exec = R"(/usr/bin/brenmoor --db=%f)"},
        ExecCase{.command = R"("/usr/bin/brenmoor" "-x" "a b" "")", .exec = R"(/usr/bin/brenmoor -x "a b" "")"}));

} // namespace
