// brenmoor-aliases as its user meets it: the plain and JSON forms of list and show, removal
// that keeps the rest of the file byte for byte, and the exit code and message of every error.

#include "aliases/AliasAdmin.h"

#include <QDir>
#include <QFile>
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

class AliasAdminTest : public ::testing::Test {
protected:
    void SetUp() override { ScratchHome::writeFile(path, config); }
    ScratchHome home; // BRENMOOR_ENGINE_CONFIG names path
    QString path = home.engineConfigPath();
};

TEST_F(AliasAdminTest, ListsOneLinePerAliasInFileOrder) {
    const Outcome r = run({QStringLiteral("list")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out, QStringLiteral("Sales\tINTRBASE\tC:\\Data\\shop.gdb\n"
                                    "Αρχείο \"2001\"\tINTRBASE\t/srv/a\u2409b\u240Ac d.gdb\n"
                                    "Stock\tINTRBASE\t\n"));
}

TEST_F(AliasAdminTest, ShowsTypeAndParametersDecodedAndMatchesWithoutCase) {
    const Outcome r = run({QStringLiteral("show"), QStringLiteral("αρχείο \"2001\"")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("TYPE=INTRBASE\n"
                                    "SERVER NAME=/srv/a\u2409b\u240Ac d.gdb\n"
                                    "USER NAME=o'brien\n"
                                    "SQLQRYMODE=SERVER\n"));
}

TEST_F(AliasAdminTest, JsonHoldsTheExactText) {
    const Outcome list = run({QStringLiteral("list"), QStringLiteral("--json")});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, QStringLiteral(R"([
    {
        "name": "Sales",
        "serverName": "C:\\Data\\shop.gdb",
        "type": "INTRBASE"
    },
    {
        "name": "Αρχείο \"2001\"",
        "serverName": "/srv/a\tb\nc d.gdb",
        "type": "INTRBASE"
    },
    {
        "name": "Stock",
        "serverName": "",
        "type": "INTRBASE"
    }
]
)"));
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

TEST_F(AliasAdminTest, UnknownAliasFailsAndWritesNothing) {
    for (const QString& command : {QStringLiteral("show"), QStringLiteral("remove")}) {
        const Outcome r = run({command, QStringLiteral("Sales\nEast")});
        EXPECT_EQ(r.code, 1) << command.toStdString();
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, QStringLiteral("No alias named \"Sales\u240AEast\".\n"));
        EXPECT_EQ(ScratchHome::readFile(path), config);
    }
}

TEST_F(AliasAdminTest, AnEmptyOrMissingConfigurationListsNothing) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("# Brenmoor engine configuration, format 1\n")}) {
        ScratchHome::writeFile(path, bytes);
        const Outcome r = run({QStringLiteral("list")});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, QString());
    }
    const QString missing = home.path(QStringLiteral("none/engine.cfg"));
    const Outcome r = run({QStringLiteral("--config"), missing, QStringLiteral("list"), QStringLiteral("--json")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("[\n]\n"));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(AliasAdminTest, AConfigurationThatCannotBeParsedIsReportedAndNeverRewritten) {
    const QByteArray broken = "# Brenmoor engine configuration, format 1\n[Sales]\nTYPE=\"open\n";
    ScratchHome::writeFile(path, broken);
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("list")}, QStringList{QStringLiteral("show"), QStringLiteral("Sales")},
          QStringList{QStringLiteral("remove"), QStringLiteral("Sales")}}) {
        const Outcome r = run(arguments);
        EXPECT_EQ(r.code, 1) << arguments.join(u' ').toStdString();
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(path))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("line 3"))) << r.err.toStdString();
        EXPECT_EQ(ScratchHome::readFile(path), broken);
    }
}

TEST_F(AliasAdminTest, AFileThatCannotBeReadFails) {
    // A folder where the file should be: reading it fails for root as for anyone.
    const Outcome r = run({QStringLiteral("--config"), home.root(), QStringLiteral("list")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(home.root())) << r.err.toStdString();
}

TEST_F(AliasAdminTest, UsageErrorsExitWithTwo) {
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("frob")},
        {QStringLiteral("show")},
        {QStringLiteral("test")},
        {QStringLiteral("remove"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("list"), QStringLiteral("Sales")},
        {QStringLiteral("--bogus"), QStringLiteral("list")},
        {QStringLiteral("remove"), QStringLiteral("--json"), QStringLiteral("Sales")},
        {QStringLiteral("list"), QStringLiteral("--config")},
    };
    for (const QStringList& arguments : cases) {
        const Outcome r = run(arguments);
        EXPECT_EQ(r.code, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("brenmoor-aliases: "))) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
    }
    EXPECT_EQ(ScratchHome::readFile(path), config);
}

TEST_F(AliasAdminTest, HelpAndVersion) {
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("remove NAME"))) << help.out.toStdString();
    const Outcome version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, QStringLiteral("brenmoor-aliases 1.0.0\n"));
}

} // namespace
