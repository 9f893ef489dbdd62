// The desktop entry's template filled in for a program: TryExec and Exec quoted and escaped so
// that a launcher starts exactly that path, and a filled-in entry recognised as one.

#include "desktop/DesktopEntry.h"

#include <gtest/gtest.h>

namespace entry = brenmoor::desktop::entry;

namespace {

// Fills a small template for a range of awkward program paths and compares the result byte for
// byte, then checks that the recogniser accepts it. Each path travels through entry::filled, and
// its text goes on to entry::isFilledIn together with the same template, so the two functions are
// held to agree. A separate test damages a filled-in text in several ways and expects each one to
// be refused.
const QByteArray fixture = "[Desktop Entry]\nTryExec=@TRY_EXEC@\nExec=@EXEC@ %f\nMimeType=@MIME_TYPE@;\n";

// A program path and its TryExec and Exec lines in the file.
struct ProgramCase {
    // UTF-8 bytes, decoded with fromUtf8 before the call; the last case relies on this for its
    // accented folder.
    const char* program;
    const char* tryExec;
    // Without the trailing " %f", which belongs to the template and is added by the test.
    const char* exec;
};

class FilledIn : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(FilledIn, NamesTheProgramExactlyAndIsRecognised) {
    const QString program = QString::fromUtf8(GetParam().program);
    const QByteArray text = entry::filled(fixture, program, QStringLiteral("application/x-brenmoor-gdb"));
    // Compared as std::string, so that the expected text can be joined from plain C strings.
    EXPECT_EQ(text.toStdString(), "[Desktop Entry]\nTryExec=" + std::string(GetParam().tryExec) +
                                      "\nExec=" + GetParam().exec + " %f\nMimeType=application/x-brenmoor-gdb;\n");
    EXPECT_TRUE(entry::isFilledIn(fixture, text));
}

// Exec is escaped twice: first for the quoted argument, then as a value of the file. A quote in
// the path becomes \" and then \\", and one backslash becomes two and then four. TryExec gets just
// the second step, so its backslash is doubled once and its quote stays bare. A percent sign is
// doubled in Exec, and the path is handed to /bin/sh as $0 instead of being the command itself.
// The @EXEC@ path shows that an inserted value is not searched for placeholders again.
INSTANTIATE_TEST_SUITE_P(
    Programs, FilledIn,
    ::testing::Values(
        ProgramCase{.program = "/usr/bin/brenmoor", .tryExec = "/usr/bin/brenmoor", .exec = "/usr/bin/brenmoor"},
        ProgramCase{.program = "/opt/My Apps/brenmoor",
                    .tryExec = "/opt/My Apps/brenmoor",
                    .exec = R"("/opt/My Apps/brenmoor")"},
        ProgramCase{
            .program = "/opt/it's/brenmoor", .tryExec = "/opt/it's/brenmoor", .exec = R"("/opt/it's/brenmoor")"},
        ProgramCase{
            .program = R"(/opt/a"b/brenmoor)", .tryExec = R"(/opt/a"b/brenmoor)", .exec = R"("/opt/a\\"b/brenmoor")"},
        ProgramCase{
            .program = "/opt/$HOME/brenmoor", .tryExec = "/opt/$HOME/brenmoor", .exec = R"("/opt/\\$HOME/brenmoor")"},
        ProgramCase{
            .program = R"(/opt/a\b/brenmoor)", .tryExec = R"(/opt/a\\b/brenmoor)", .exec = R"("/opt/a\\\\b/brenmoor")"},
        ProgramCase{
            .program = "/opt/`id`/brenmoor", .tryExec = "/opt/`id`/brenmoor", .exec = R"("/opt/\\`id\\`/brenmoor")"},
        ProgramCase{.program = "/opt/tab\there/brenmoor",
                    .tryExec = R"(/opt/tab\there/brenmoor)",
                    .exec = R"("/opt/tab\there/brenmoor")"},
        ProgramCase{.program = "/opt/50% off/brenmoor",
                    .tryExec = "/opt/50% off/brenmoor",
                    .exec = R"(/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" "/opt/50%% off/brenmoor")"},
        ProgramCase{.program = "/opt/100%/brenmoor",
                    .tryExec = "/opt/100%/brenmoor",
                    .exec = R"(/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" /opt/100%%/brenmoor)"},
        ProgramCase{
            .program = "/opt/@EXEC@/brenmoor", .tryExec = "/opt/@EXEC@/brenmoor", .exec = "/opt/@EXEC@/brenmoor"},
        ProgramCase{.program = "/opt/Daten \xc3\xa9t\xc3\xa9/brenmoor",
                    .tryExec = "/opt/Daten \xc3\xa9t\xc3\xa9/brenmoor",
                    .exec = "\"/opt/Daten \xc3\xa9t\xc3\xa9/brenmoor\""}));

TEST(IsFilledIn, OnlyTheTemplateWithItsValuesOnTheirLines) {
    const QByteArray filled = entry::filled(fixture, QStringLiteral("/usr/bin/brenmoor"), QStringLiteral("x/y"));
    // In turn: a line too many at the end, another group header, a value broken over several
    // lines, the last newline missing, and nothing at all. The copies are needed because replace()
    // edits in place and filled is const.
    for (const QByteArray& other :
         {filled + "NoDisplay=true\n", QByteArray(filled).replace("[Desktop Entry]", "[Other]"),
          QByteArray(filled).replace("TryExec=/usr", "TryExec=/usr\nName=X\n"), filled.left(filled.size() - 1),
          QByteArray()}) {
        EXPECT_FALSE(entry::isFilledIn(fixture, other)) << other.constData();
    }
}

} // namespace
