// brenmoor-aliases as its user meets it: the plain and JSON forms of list, show and path,
// removal that keeps the rest of the file byte for byte, and the exit code and message of
// every error, output that cannot be written among them.

#include "aliases/AliasAdmin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "AdminRun.h"
#include "QtPrinters.h"
#include "ScratchHome.h"

namespace {

// Three aliases, with a comment and a line the engine does not know between them. The second
// holds what a terminal or a tab-separated list would misread: a tab and a line break in its
// path (written escaped, as the engine writes them), quotes, backslashes, blanks, Greek.
const QByteArray config = "# Brenmoor engine configuration, format 1\n"
                          "; the office's aliases\n"
                          "[Sales]\n"
                          "TYPE=INTRBASE\n"
                          "SERVER NAME=C:\\Data\\shop.gdb\n"
                          "USER NAME=sysdba\n"
                          "\n"
                          "[Αρχείο \"2001\"]\n"
                          "TYPE=INTRBASE\n"
                          "SERVER NAME=\"/srv/a\\tb\\nc d.gdb\"\n"
                          "USER NAME=o'brien\n"
                          "SQLQRYMODE=SERVER\n"
                          "unknown line kept\n"
                          "[Stock]\n"
                          "TYPE=INTRBASE\n"
                          "USER NAME=clerk\n";

// Gives each test a fresh home and the three-alias file above, since Google Test builds a new
// fixture object per test. Most checks call run in process and compare code, output and error
// text; those that need a real standard output or raw argument bytes start the program as a child
// process instead. A test that needs other content overwrites path.
class AliasAdminTest : public ::testing::Test {
protected:
    void SetUp() override { ScratchHome::writeFile(path, config); }
    ScratchHome home; // BRENMOOR_ENGINE_CONFIG names path
    // Must be declared after home: members are initialised in the order of declaration, and this
    // initialiser calls into home.
    QString path = home.engineConfigPath();
};

// Plain output keeps one alias per line and three tab-separated columns whatever the values hold:
// the tab and line break inside the second path come out as the visible signs U+2409 and U+240A.
// Stock has no SERVER NAME, so its line ends in a tab with an empty third column.
TEST_F(AliasAdminTest, ListsOneLinePerAliasInFileOrder) {
    const Outcome r = run({QStringLiteral("list")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out, QStringLiteral("Sales\tINTRBASE\tC:\\Data\\shop.gdb\n"
                                    "Αρχείο \"2001\"\tINTRBASE\t/srv/a\u2409b\u240Ac d.gdb\n"
                                    "Stock\tINTRBASE\t\n"));
}

// The argument is in lower case while the file has a capital, so the match has to ignore the case
// of Greek letters too. The section's line without an equals sign is no parameter and is not
// printed, and the quotes that the file puts around the path are gone.
TEST_F(AliasAdminTest, ShowsTypeAndParametersDecodedAndMatchesWithoutCase) {
    const Outcome r = run({QStringLiteral("show"), QStringLiteral("αρχείο \"2001\"")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("TYPE=INTRBASE\n"
                                    "SERVER NAME=/srv/a\u2409b\u240Ac d.gdb\n"
                                    "USER NAME=o'brien\n"
                                    "SQLQRYMODE=SERVER\n"));
}

// list gives each alias the object show gives; a parameter the section lacks (Stock's
// SERVER NAME) is absent, not an empty text.
TEST_F(AliasAdminTest, JsonHoldsTheExactTextAndListGivesWhatShowGives) {
    // The raw string holds JSON escapes, not C++ ones: \t and \n in the path stand for the real
    // tab and line break, where plain output has visible signs. Inside each object the keys are in
    // alphabetical order, while the parameters are an array and so keep the file's order.
    const Outcome list = run({QStringLiteral("list"), QStringLiteral("--json")});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, QStringLiteral(R"([
    {
        "name": "Sales",
        "parameters": [
            {
                "key": "SERVER NAME",
                "value": "C:\\Data\\shop.gdb"
            },
            {
                "key": "USER NAME",
                "value": "sysdba"
            }
        ],
        "type": "INTRBASE"
    },
    {
        "name": "Αρχείο \"2001\"",
        "parameters": [
            {
                "key": "SERVER NAME",
                "value": "/srv/a\tb\nc d.gdb"
            },
            {
                "key": "USER NAME",
                "value": "o'brien"
            },
            {
                "key": "SQLQRYMODE",
                "value": "SERVER"
            }
        ],
        "type": "INTRBASE"
    },
    {
        "name": "Stock",
        "parameters": [
            {
                "key": "USER NAME",
                "value": "clerk"
            }
        ],
        "type": "INTRBASE"
    }
]
)"));
    // The option stands before the command here and after it above, so both orders must work. The
    // name printed is the file's Sales, not the SALES that was asked for.
    const Outcome show = run({QStringLiteral("--json"), QStringLiteral("show"), QStringLiteral("SALES")});
    EXPECT_EQ(show.code, 0);
    EXPECT_EQ(show.out, QStringLiteral(R"({
    "name": "Sales",
    "parameters": [
        {
            "key": "SERVER NAME",
            "value": "C:\\Data\\shop.gdb"
        },
        {
            "key": "USER NAME",
            "value": "sysdba"
        }
    ],
    "type": "INTRBASE"
}
)"));
}

// A hand edit with blanks around "=" is read as written: the key "TYPE " with the value
// " INTRBASE", so the alias has no driver type, and none is made up for it.
TEST_F(AliasAdminTest, AHandEditedTypeWithBlanksIsAParameterAndTheTypeIsAbsent) {
    ScratchHome::writeFile(path, "# Brenmoor engine configuration, format 1\n[Hand]\nTYPE = INTRBASE\nSERVER NAME=\n");
    // Both columns are empty for different reasons: no key is exactly TYPE, and SERVER NAME is
    // there with an empty value.
    EXPECT_EQ(run({QStringLiteral("list")}).out, QStringLiteral("Hand\t\t\n"));
    EXPECT_EQ(run({QStringLiteral("show"), QStringLiteral("hand")}).out,
              QStringLiteral("TYPE = INTRBASE\nSERVER NAME=\n"));
    // The object has no type key at all, while SERVER NAME appears with an empty text, unlike
    // Stock's, which is absent in the test above.
    EXPECT_EQ(run({QStringLiteral("list"), QStringLiteral("--json")}).out, QStringLiteral(R"([
    {
        "name": "Hand",
        "parameters": [
            {
                "key": "TYPE ",
                "value": " INTRBASE"
            },
            {
                "key": "SERVER NAME",
                "value": ""
            }
        ]
    }
]
)"));
}

// A section reaches from its header to the next one, so the line the engine does not know goes
// with it. The blank line before the header belongs to Sales and stays, as does the comment at the
// top.
TEST_F(AliasAdminTest, RemoveTakesOutTheSectionAndKeepsEveryOtherByte) {
    const Outcome r = run({QStringLiteral("remove"), QStringLiteral("αρχείο \"2001\"")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(ScratchHome::readFile(path), QByteArray("# Brenmoor engine configuration, format 1\n"
                                                      "; the office's aliases\n"
                                                      "[Sales]\n"
                                                      "TYPE=INTRBASE\n"
                                                      "SERVER NAME=C:\\Data\\shop.gdb\n"
                                                      "USER NAME=sysdba\n"
                                                      "\n"
                                                      "[Stock]\n"
                                                      "TYPE=INTRBASE\n"
                                                      "USER NAME=clerk\n"));
    EXPECT_EQ(run({QStringLiteral("list")}).out,
              QStringLiteral("Sales\tINTRBASE\tC:\\Data\\shop.gdb\nStock\tINTRBASE\t\n"));
}

// The name asked for contains a line break, which the message shows as U+240A so that it stays a
// single line. It begins with the existing name Sales, so a match on the first part or the first
// line alone would be caught too.
TEST_F(AliasAdminTest, UnknownAliasFailsAndWritesNothing) {
    for (const QString& command : {QStringLiteral("show"), QStringLiteral("remove")}) {
        const Outcome r = run({command, QStringLiteral("Sales\nEast")});
        EXPECT_EQ(r.code, 1) << command.toStdString();
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, QStringLiteral("brenmoor-aliases: No alias named \"Sales\u240AEast\".\n"));
        EXPECT_EQ(ScratchHome::readFile(path), config);
    }
}

// Neither a file of zero bytes nor one with just the format line is an error; plain list prints
// nothing, not even a line end.
TEST_F(AliasAdminTest, AnEmptyConfigurationListsNothing) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("# Brenmoor engine configuration, format 1\n")}) {
        ScratchHome::writeFile(path, bytes);
        const Outcome r = run({QStringLiteral("list")});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, QString());
    }
}

// A file that --config names is the one the user means: not there (or no path at all), it is
// an error that names it. The default place, and the file the environment names (the window
// creates it there too), not there yet is a configuration without aliases.
TEST_F(AliasAdminTest, AMissingFileIsAnErrorOnlyWhereConfigNamesIt) {
    // Neither the folder nor the file is there, so a command that made them would be caught by the
    // checks in the loop.
    const QString missing = home.path(QStringLiteral("none/engine.cfg"));
    const QString defaultPath = home.configHome() + QStringLiteral("/brenmoor/engine.cfg");
    const QString notThere =
        QStringLiteral("brenmoor-aliases: %1: the configuration file does not exist\n").arg(missing);
    // An empty path is refused for the path command as well, although that command accepts a named
    // file that does not exist.
    const QString noPath = QStringLiteral("brenmoor-aliases: --config names no file (the path is empty)\n");
    const QString noSales = QStringLiteral("brenmoor-aliases: No alias named \"Sales\".\n");
    struct Case {
        QByteArray environment; // BRENMOOR_ENGINE_CONFIG
        QStringList arguments;
        int code;
        QString out;
        QString err;
    };
    const QByteArray viaEnvironment = QFile::encodeName(missing);
    // Seven cases use --config, three the environment and three the default place. In the last
    // six, list succeeds with nothing to tell, an empty array in JSON, while show and remove fail
    // because the alias is unknown, not because the file is missing.
    const QList<Case> cases = {
        {{}, {QStringLiteral("--config"), missing, QStringLiteral("list")}, 1, {}, notThere},
        {{}, {QStringLiteral("--config=") + missing, QStringLiteral("show"), QStringLiteral("Sales")}, 1, {}, notThere},
        {{}, {QStringLiteral("--config"), missing, QStringLiteral("remove"), QStringLiteral("Sales")}, 1, {}, notThere},
        {{}, {QStringLiteral("--config"), QString(), QStringLiteral("list")}, 1, {}, noPath},
        {{}, {QStringLiteral("--config="), QStringLiteral("show"), QStringLiteral("Sales")}, 1, {}, noPath},
        {{}, {QStringLiteral("--config"), QString(), QStringLiteral("remove"), QStringLiteral("Sales")}, 1, {}, noPath},
        {{}, {QStringLiteral("--config"), QString(), QStringLiteral("path")}, 1, {}, noPath},
        {viaEnvironment, {QStringLiteral("list"), QStringLiteral("--json")}, 0, QStringLiteral("[\n]\n"), {}},
        {viaEnvironment, {QStringLiteral("show"), QStringLiteral("Sales")}, 1, {}, noSales},
        {viaEnvironment, {QStringLiteral("remove"), QStringLiteral("Sales")}, 1, {}, noSales},
        {{}, {QStringLiteral("list")}, 0, {}, {}},
        {{}, {QStringLiteral("show"), QStringLiteral("Sales")}, 1, {}, noSales},
        {{}, {QStringLiteral("remove"), QStringLiteral("Sales")}, 1, {}, noSales},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that no case inherits the file an earlier one named.
        home.setEnv("BRENMOOR_ENGINE_CONFIG", c.environment);
        const Outcome r = run(c.arguments);
        const std::string what = c.environment.toStdString() + " " + c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.code, c.code) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
        // Checked after each case, since looking up or removing must not create the file as a side
        // effect, at either place.
        EXPECT_FALSE(QFile::exists(missing)) << what;
        EXPECT_FALSE(QFile::exists(defaultPath)) << what;
    }
}

// "FILE:LINE: reason" after the program's name, as compilers write it; the window's own
// wording of the same failure is the engine's tests' concern.
TEST_F(AliasAdminTest, AConfigurationThatCannotBeParsedIsReportedAndNeverRewritten) {
    const QByteArray broken = "# Brenmoor engine configuration, format 1\n[Sales]\nTYPE=\"open\n";
    ScratchHome::writeFile(path, broken);
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("list")}, QStringList{QStringLiteral("show"), QStringLiteral("Sales")},
          QStringList{QStringLiteral("remove"), QStringLiteral("Sales")}}) {
        const Outcome r = run(arguments);
        EXPECT_EQ(r.code, 1) << arguments.join(u' ').toStdString();
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, QStringLiteral("brenmoor-aliases: %1:3: a string without its closing quote\n").arg(path));
        EXPECT_EQ(ScratchHome::readFile(path), broken);
    }
    // The reason holds a name from the file: its line break is shown, not obeyed.
    ScratchHome::writeFile(path, "# Brenmoor engine configuration, format 1\n[\"a\\nb\"]\n[\"A\\nB\"]\n");
    EXPECT_EQ(run({QStringLiteral("list")}).err,
              QStringLiteral("brenmoor-aliases: %1:3: the alias \"A\u240AB\" appears a second time\n").arg(path));
}

TEST_F(AliasAdminTest, AFileThatCannotBeReadFailsWithEachLineNamingTheProgram) {
    // A folder where the file should be: reading it fails for root as for anyone.
    const Outcome r = run({QStringLiteral("--config"), home.root(), QStringLiteral("list")});
    EXPECT_EQ(r.code, 1);
    // The general line and the detail each begin with the program's name. The closing words are
    // Qt's own text for opening a folder as a file, so a Qt that words it otherwise would fail
    // here.
    EXPECT_EQ(r.err, QStringLiteral("brenmoor-aliases: Cannot read the configuration file.\n"
                                    "brenmoor-aliases: %1: cannot read: file to open is a directory\n")
                         .arg(home.root()));
}

// The second column tells the source: --config wins over the environment, which wins over the
// default. The file need not exist, as several cases name one that is not there and still exit
// with 0.
TEST_F(AliasAdminTest, PathTellsTheFileAndWhatChoseIt) {
    struct Case {
        QByteArray environment; // BRENMOOR_ENGINE_CONFIG
        QStringList arguments;
        QString out;
    };
    // Relative paths are reported whole, against the folder the test runs in, so the expected text
    // is built from it.
    const QString cwd = QDir::currentPath();
    // The path with a tab appears in both forms: as U+2409 in plain output, which needs the tab
    // for its columns, and as the escape \t in JSON.
    const QList<Case> cases = {
        {QFile::encodeName(path), {QStringLiteral("path")}, path + QStringLiteral("\tBRENMOOR_ENGINE_CONFIG\n")},
        {"rel dir/e.cfg", {QStringLiteral("path")}, cwd + QStringLiteral("/rel dir/e.cfg\tBRENMOOR_ENGINE_CONFIG\n")},
        {{}, {QStringLiteral("path")}, home.configHome() + QStringLiteral("/brenmoor/engine.cfg\tdefault\n")},
        // Named by --config: a file that is not there yet is still the one that would be used.
        {QFile::encodeName(path),
         {QStringLiteral("--config"), QStringLiteral("/nowhere/a\tb.cfg"), QStringLiteral("path")},
         QStringLiteral("/nowhere/a\u2409b.cfg\t--config\n")},
        {{}, {QStringLiteral("path"), QStringLiteral("--config=x.cfg")}, cwd + QStringLiteral("/x.cfg\t--config\n")},
        {{},
         {QStringLiteral("path"), QStringLiteral("--json"), QStringLiteral("--config"),
          QStringLiteral("/nowhere/a\tb.cfg")},
         QStringLiteral("{\n    \"path\": \"/nowhere/a\\tb.cfg\",\n    \"source\": \"--config\"\n}\n")},
        {QFile::encodeName(path),
         {QStringLiteral("--json"), QStringLiteral("path")},
         QStringLiteral("{\n    \"path\": \"%1\",\n    \"source\": \"BRENMOOR_ENGINE_CONFIG\"\n}\n").arg(path)},
    };
    for (const Case& c : cases) {
        home.setEnv("BRENMOOR_ENGINE_CONFIG", c.environment);
        const Outcome r = run(c.arguments);
        const std::string what = c.environment.toStdString() + " " + c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.code, 0) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, QString()) << what;
    }
}

// The program itself, its standard output on a full device: every command that prints
// fails with the system's reason, where it used to exit 0 with the output lost.
TEST_F(AliasAdminTest, OutputThatCannotBeWrittenFails) {
    const QList<QStringList> cases = {
        {QStringLiteral("list")},
        {QStringLiteral("list"), QStringLiteral("--json")},
        {QStringLiteral("show"), QStringLiteral("Sales")},
        {QStringLiteral("show"), QStringLiteral("--json"), QStringLiteral("Sales")},
        {QStringLiteral("path")},
        {QStringLiteral("--version")},
        {QStringLiteral("--help")},
    };
    for (const QStringList& arguments : cases) {
        // A child process is needed, because in process the output goes to a QString and has no
        // device that could be full. The child inherits the environment, so list and show find the
        // file SetUp wrote and get as far as printing.
        QProcess process;
        // Opening /dev/full works, but writes to it fail with ENOSPC, so the error comes up only
        // when output is written or flushed.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(BRENMOOR_ALIASES), arguments);
        // Also false when the program could not be started or took longer than 60 seconds; going
        // on would read a meaningless exit code.
        ASSERT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
        // An exit code is valid only for a process that did not crash, so this is checked along
        // with it.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1) << arguments.join(u' ').toStdString();
        EXPECT_EQ(process.readAllStandardError(),
                  QByteArray("brenmoor-aliases: cannot write to standard output: No space left on device\n"))
            << arguments.join(u' ').toStdString();
    }
}

// Bytes that are not UTF-8 would reach the file as U+FFFD: refused, in any place, before
// anything is read or written; the same bytes made valid are taken.
TEST_F(AliasAdminTest, AnArgumentThatIsNotUtf8IsRefused) {
    const QByteArray before = ScratchHome::readFile(path);
    struct Case {
        QString script; // the program is $0
        int code;
        QByteArray err;
    };
    const QByteArray shown = "(unreadable bytes are shown as \xEF\xBF\xBD): ";
    // A QString cannot carry such bytes unchanged, so the shell's printf makes them: \377 occurs
    // nowhere in UTF-8, and \303 opens a two-byte character whose second byte is not there.
    // Arguments are counted from 1 after the program's name, so add is 1, New is 2 and the path is
    // argument 3. The expected path is split into two literals because its b is a hex digit and
    // would be read as part of \xBD.
    const QList<Case> cases = {
        {QStringLiteral(R"sh(exec "$0" add New "$(printf 'a\377b.gdb')")sh"), 2,
         "brenmoor-aliases: argument 3 is not valid UTF-8 text, so it cannot be passed on unchanged " + shown +
             "a\xEF\xBF\xBD"
             "b.gdb\n"},
        {QStringLiteral(R"sh(exec "$0" "$(printf 'list\377')")sh"), 2,
         "brenmoor-aliases: argument 1 is not valid UTF-8 text, so it cannot be passed on unchanged " + shown +
             "list\xEF\xBF\xBD\n"},
        {QStringLiteral(R"sh(exec "$0" show "$(printf 'S\303')")sh"), 2,
         "brenmoor-aliases: argument 2 is not valid UTF-8 text, so it cannot be passed on unchanged " + shown +
             "S\xEF\xBF\xBD\n"},
        // Valid bytes of another alphabet pass: the alias is found.
        {QStringLiteral(R"sh(exec "$0" show "$(printf '\316\261\317\201\317\207\316\265\316\257\316\277 "2001"')")sh"),
         0, ""},
    };
    // The same in a UTF-8 locale and in none (a bare system's C, where Qt 6.5 and later switch
    // to C.UTF-8 themselves and would say so on stderr).
    for (const QString& locale : {QStringLiteral("C.UTF-8"), QStringLiteral("C")}) {
        // LC_ALL outranks LANG and the single LC_ variables, so setting it decides the locale; the
        // rest of the environment is passed on as it is.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LANG"));
        environment.insert(QStringLiteral("LC_ALL"), locale);
        for (const Case& c : cases) {
            const std::string where = locale.toStdString() + ": " + c.script.toStdString();
            QProcess process;
            process.setProcessEnvironment(environment);
            // Discarded, because the last case finds its alias and prints it, while only the exit
            // code and the error text are compared.
            process.setStandardOutputFile(QProcess::nullDevice());
            // With sh -c the first argument after the script becomes $0, which is how the scripts
            // get the program's path. Their exec replaces the shell, so the exit code read below
            // is the program's own.
            process.start(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), c.script, QStringLiteral(BRENMOOR_ALIASES)});
            ASSERT_TRUE(process.waitForFinished(60000)) << where;
            EXPECT_EQ(process.exitCode(), c.code) << where;
            EXPECT_EQ(process.readAllStandardError(), c.err) << where;
        }
    }
    // The first script is an add, which would have changed the file had it been let through.
    EXPECT_EQ(ScratchHome::readFile(path), before);
}

// Usage errors share one form and code 2, which keeps them apart from the 1 of a command that
// failed. The cases cover missing and surplus operands, options given to the wrong command,
// unknown options, and values that are missing or not wanted.
TEST_F(AliasAdminTest, UsageErrorsExitWithTwo) {
    struct Case {
        QStringList arguments;
        QString message;
    };
    // A known option with the wrong command gets a message saying where it belongs, as with --all
    // after list; any other is called unknown, --help-all included.
    const QList<Case> cases = {
        {{}, QStringLiteral("a command is missing")},
        {{QStringLiteral("frob")}, QStringLiteral("unknown command \"frob\"")},
        {{QStringLiteral("show")}, QStringLiteral("show takes one alias name")},
        {{QStringLiteral("test")}, QStringLiteral("test takes one alias name, or --all")},
        {{QStringLiteral("test"), QStringLiteral("--all"), QStringLiteral("Sales")},
         QStringLiteral("test takes one alias name, or --all")},
        {{QStringLiteral("list"), QStringLiteral("--all")}, QStringLiteral("--all is for test")},
        {{QStringLiteral("test"), QStringLiteral("--test"), QStringLiteral("Sales")},
         QStringLiteral("--test is for add")},
        {{QStringLiteral("remove"), QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("remove takes one alias name")},
        {{QStringLiteral("list"), QStringLiteral("Sales")}, QStringLiteral("list takes no arguments")},
        {{QStringLiteral("path"), QStringLiteral("Sales")}, QStringLiteral("path takes no arguments")},
        {{QStringLiteral("--bogus"), QStringLiteral("list")}, QStringLiteral("unknown option \"--bogus\"")},
        {{QStringLiteral("-x"), QStringLiteral("list")}, QStringLiteral("unknown option \"-x\"")},
        {{QStringLiteral("--help-all")}, QStringLiteral("unknown option \"--help-all\"")},
        {{QStringLiteral("list"), QStringLiteral("--json=yes")}, QStringLiteral("--json takes no value")},
        {{QStringLiteral("-h=1")}, QStringLiteral("-h takes no value")},
        {{QStringLiteral("remove"), QStringLiteral("--json"), QStringLiteral("Sales")},
         QStringLiteral("--json is for list, show, test and path")},
        {{QStringLiteral("list"), QStringLiteral("--config")}, QStringLiteral("--config needs a value")},
        {{QStringLiteral("add"), QStringLiteral("A"), QStringLiteral("a.gdb"), QStringLiteral("--user")},
         QStringLiteral("--user needs a value")},
        {{QStringLiteral("--complete-name"), QStringLiteral("S"), QStringLiteral("list")},
         QStringLiteral("--complete-name takes no command")},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.code, 2) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.err, QStringLiteral("brenmoor-aliases: %1\nTry 'brenmoor-aliases --help'.\n").arg(c.message));
        EXPECT_EQ(r.out, QString());
    }
    EXPECT_EQ(ScratchHome::readFile(path), config);
}

// The help lists what works: every command and option in it is one the tool accepts.
TEST_F(AliasAdminTest, HelpAndVersion) {
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    // Compared whole, so a changed option, default or line break in the help has to be changed
    // here too.
    EXPECT_EQ(help.out, QStringLiteral(R"(Usage: brenmoor-aliases [options] command [arguments]
Lists, shows, tests, adds and removes the database engine's aliases, and
tells which configuration file holds them.

Commands:
  list                   one line per alias: name, driver type and SERVER
                         NAME, separated by tabs
  show NAME              the alias's driver type and parameters, one
                         KEY=VALUE per line
  remove NAME            removes the alias from the configuration
  test NAME | --all      opens the alias's database (--all: every alias's) as
                         its user and prints the engine's and client's
                         versions and the database's settings (password:
                         $ISC_PASSWORD, else asked for on a terminal)
  add NAME SERVER-NAME   creates the alias as Brenmoor's window does, of
                         driver type INTRBASE, for the database SERVER-NAME
                         (a relative path made whole); --test: only once its
                         database opens, as test opens it
  path                   the configuration file in use, a tab, and what
                         chose it

A NAME, and a mode of add, match without regard to letter case.
Exit status: 0 on success; 1 when the alias does not exist (add: already
exists), the file that --config names does not exist, the configuration
cannot be read, parsed or written, test cannot open a database (--all:
any one), add is refused, or the output cannot be written; 2 for a usage
error.

Options:
  -h, --help         Prints this help.
  -v, --version      Prints the version.
  --config <path>    The engine's configuration file (default:
                     $BRENMOOR_ENGINE_CONFIG, else
                     $XDG_CONFIG_HOME/brenmoor/engine.cfg).
  --json             Print list, show, test and path as JSON.
  --all              test: every alias.
  --test             add: open the database first.
  --user <name>      add: the USER NAME (default: sysdba).
  --passthru <mode>  add: the SQLPASSTHRU MODE, "NOT SHARED", "SHARED
                     AUTOCOMMIT" or "SHARED NOAUTOCOMMIT" (default: SHARED
                     NOAUTOCOMMIT).
  --qrymode <mode>   add: the SQLQRYMODE, "LOCAL" or "SERVER" (default:
                     SERVER).

Arguments:
  command            one of the commands above
  arguments          what the command takes
)"));
    // Counts characters per line, which keeps the help within a terminal of 80 columns.
    for (const QString& line : help.out.split(u'\n')) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
    }
    const Outcome version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    // The number is spelled out, so raising the program's version means changing this line.
    EXPECT_EQ(version.out, QStringLiteral("brenmoor-aliases 1.0.0\n"));
}

} // namespace
