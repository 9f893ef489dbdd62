// The engine's configuration file, through the engine that reads and writes it: what is
// written reads back exactly, what others wrote survives, and what cannot be parsed stops
// the engine.

#include "engine/EngineConfig.h"
#include "engine/Engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "EngineFile.h"
#include "EngineTexts.h"
#include "QtPrinters.h"
#include "ScratchHome.h"

using namespace brenmoor::engine;
using brenmoor::core::Result;
using brenmoor::test::aliasesIn;
using brenmoor::test::NameNotUniqueText;

namespace {

// The message of a failure, or an empty text for a success.
QString failureOf(const Result<>& r) {
    return r.ok() ? QString() : r.error().message();
}

QByteArray paramsOf(const QList<QPair<QString, QString>>& params) {
    QString s;
    for (const auto& [k, v] : params) {
        s += k + QStringLiteral(":\"") + v + QStringLiteral("\";");
    }
    s.chop(1);
    return s.toUtf8();
}

TEST(EngineConfigTest, PlainAliasIsWrittenAsPeopleWriteIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    Result<Engine> engine = Engine::start(path, 65001);
    ASSERT_TRUE(engine.ok());
    ASSERT_EQ(
        failureOf(engine.value().addAlias("SHOP", "INTRBASE",
                                          R"(SERVER NAME:"/data/shop.gdb";USER NAME:"sysdba";SQLPASSTHRU MODE:"SHARED )"
                                          R"(NOAUTOCOMMIT";SQLQRYMODE:"SERVER")")),
        QString());
    ASSERT_EQ(failureOf(engine.value().saveConfig()), QString());
    EXPECT_EQ(ScratchHome::readFile(path), "# Brenmoor engine configuration, format 1\n"
                                           "[SHOP]\n"
                                           "TYPE=INTRBASE\n"
                                           "SERVER NAME=/data/shop.gdb\n"
                                           "USER NAME=sysdba\n"
                                           "SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT\n"
                                           "SQLQRYMODE=SERVER\n");
}

TEST(EngineConfigTest, AwkwardNamesAndValuesReadBackExactly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    // Someone else's comments and lines this engine does not know.
    const QByteArray foreign = "# Brenmoor engine configuration, format 1\n"
                               "; kept by hand\n"
                               "[OLD]\n"
                               "TYPE=PARADOX\n"
                               "PATH=C:\\tables\\n\n"
                               "a line without a setting\n";
    ScratchHome::writeFile(path, foreign);

    struct Case {
        QString name;
        QString value;
    };
    const QList<Case> cases = {
        {.name = QStringLiteral("with ] bracket"), .value = QStringLiteral("a=b")},
        {.name = QStringLiteral(" padded "), .value = QStringLiteral(" lead and trail ")},
        {.name = QStringLiteral(";looks like a comment"), .value = QStringLiteral(";also")},
        {.name = QStringLiteral("#hash"), .value = QStringLiteral("\"quoted\"")},
        {.name = QStringLiteral("[bracket"), .value = QStringLiteral("back\\slash \\n not a newline \\\\")},
        {.name = QStringLiteral("\u00c9cole \u65e5\u672c"), .value = QStringLiteral("tab\there")},
        {.name = QStringLiteral("quote\"in"), .value = QStringLiteral("bell\u0007 and \u0085 and \u2028")},
        {.name = QStringLiteral("eq=sign"), .value = QStringLiteral("C:\\plain\\path;x\";")},
        {.name = QStringLiteral(" lead only"), .value = QStringLiteral("trail only ")},
        {.name = QStringLiteral("trail only "), .value = QStringLiteral(" lead only")},
        {.name = QStringLiteral("ends in a backslash"), .value = QStringLiteral("C:\\tables\\")},
    };
    Result<Engine> engine = Engine::start(path, 65001);
    ASSERT_TRUE(engine.ok());
    for (const Case& c : cases) {
        const QList<QPair<QString, QString>> params = {{QStringLiteral("SERVER NAME"), c.value},
                                                       {QStringLiteral("EMPTY"), QString()}};
        ASSERT_EQ(failureOf(engine.value().addAlias(c.name.toUtf8(), "INTRBASE", paramsOf(params))), QString())
            << c.name.toStdString();
    }
    ASSERT_EQ(failureOf(engine.value().saveConfig()), QString());
    EXPECT_TRUE(ScratchHome::readFile(path).startsWith(foreign));
    // A blank at either end is quoted: other readers of such files drop it.
    for (const char* line : {"\n[\" lead only\"]\n", "\nSERVER NAME=\"trail only \"\n", "\n[\"trail only \"]\n",
                             "\nSERVER NAME=\" lead only\"\n"}) {
        EXPECT_TRUE(ScratchHome::readFile(path).contains(line)) << line;
    }

    const QList<Alias> aliases = aliasesIn(path);
    ASSERT_EQ(aliases.size(), cases.size() + 1);
    EXPECT_EQ(aliases[0].parameters.value(0).second, QStringLiteral("C:\\tables\\n"));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        const Alias& a = aliases[i + 1];
        EXPECT_EQ(a.name, cases[i].name);
        EXPECT_EQ(a.type, QStringLiteral("INTRBASE"));
        ASSERT_EQ(a.parameters.size(), 2);
        EXPECT_EQ(a.parameters[0].second, cases[i].value);
        EXPECT_EQ(a.parameters[1].second, QString());
    }

    // The names as keys: a key's line must read neither as a comment nor as a section. (A
    // parameter string cannot carry a key with ";", so they go to the file directly.)
    EngineConfig config;
    QList<Alias> keyed;
    for (const Case& c : cases) {
        keyed.append(
            {.name = QStringLiteral("K") + c.name, .type = QStringLiteral("T"), .parameters = {{c.name, c.value}}});
        config.append(keyed.last());
    }
    EngineConfig back;
    ASSERT_TRUE(back.parse(config.bytes()));
    EXPECT_EQ(back.aliases(), keyed);
}

// Half of a surrogate pair has no UTF-8 bytes: written as it is, it would come back as "?".
TEST(EngineConfigTest, HalfASurrogatePairReadsBackExactly) {
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString halves = QString(QChar(0xd800)) + QStringLiteral("a") + QChar(0xdc00) + smile + QChar(0xd83d);
    const Alias alias{.name = QStringLiteral("A") + halves,
                      .type = QStringLiteral("T"),
                      .parameters = {{QStringLiteral("K") + halves, halves},
                                     {QStringLiteral("L"), QChar(0xdc00) + QStringLiteral("x")}}};
    EngineConfig config;
    config.append(alias);
    EXPECT_TRUE(config.bytes().contains("\\ud800a\\udc00" + smile.toUtf8() + "\\ud83d"));

    EngineConfig back;
    ASSERT_TRUE(back.parse(config.bytes()));
    EXPECT_EQ(back.aliases(), QList<Alias>{alias});
}

TEST(EngineConfigTest, UnparsableFileStopsTheStartNamingFileAndLine) {
    const char* header = "# Brenmoor engine configuration, format 1\n";
    struct Case {
        QByteArray bytes;
        int line;
    };
    const QList<Case> cases = {
        {.bytes = "[SHOP]\nTYPE=INTRBASE\n", .line = 1},                             // not our file
        {.bytes = "# Brenmoor engine configuration, format 2\n", .line = 1},         // a newer format
        {.bytes = QByteArray(header) + "NAME=outside\n", .line = 2},                 // setting before any alias
        {.bytes = QByteArray(header) + "[A]\nX=\"open\n", .line = 3},                // quote not closed
        {.bytes = QByteArray(header) + "[A]\nX=\"a\\q\"\n", .line = 3},              // unknown escape
        {.bytes = QByteArray(header) + "[A]\n[B\n", .line = 3},                      // section not closed
        {.bytes = QByteArray(header) + "[A]\n\n[a]\n", .line = 4},                   // the same alias twice
        {.bytes = QByteArray(header) + "[A]\nX=\xff\xfe\n", .line = 3},              // not UTF-8
        {.bytes = QByteArray(header) + "[A]\nX=\xc3\xa9\n[B]\nY=\xe9\n", .line = 5}, // not UTF-8 after UTF-8
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        ScratchHome::writeFile(path, c.bytes);
        const Result<Engine> engine = Engine::start(path, 65001);
        ASSERT_FALSE(engine.ok());
        EXPECT_EQ(engine.error().code(), status::InvalidConfigFile);
        const QString text = engine.error().message();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Invalid configuration file.\n%1, line %2:").arg(path).arg(c.line)))
            << text.toStdString();
        EXPECT_EQ(ScratchHome::readFile(path), c.bytes);
    }
}

TEST(EngineConfigTest, NamesInTheFileAreTakenWhateverTheirCase) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    // A byte order mark, CR LF line ends, a quoted name, and names beyond ASCII (the
    // Kelvin sign folds to a plain k).
    ScratchHome::writeFile(path, "\xef\xbb\xbf# Brenmoor engine configuration, format 1\r\n"
                                 "[Shop]\r\nTYPE=INTRBASE\r\n\r\n"
                                 "[\"quoted ] name\"]\nTYPE=INTRBASE\n\n"
                                 "[\xc3\x89"
                                 "cole]\nTYPE=INTRBASE\n\n"
                                 "[\xe2\x84\xaa"
                                 "elvin]\nTYPE=INTRBASE\n");
    Result<Engine> engine = Engine::start(path, 65001);
    ASSERT_TRUE(engine.ok()) << engine.error().message().toStdString();
    struct Case {
        QByteArray name;
        QString failure;
    };
    const QList<Case> cases = {
        {.name = "SHOP", .failure = NameNotUniqueText},
        {.name = "shop", .failure = NameNotUniqueText},
        {.name = "QUOTED ] NAME", .failure = NameNotUniqueText},
        {.name = "\xc3\xa9"
                 "COLE",
         .failure = NameNotUniqueText},
        {.name = "KELVIN", .failure = NameNotUniqueText},
        {.name = "SHOPS", .failure = QString()},
        {.name = "Kelvi", .failure = QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf(engine.value().addAlias(c.name, "INTRBASE", "")), c.failure) << c.name.toStdString();
    }
    ASSERT_EQ(failureOf(engine.value().saveConfig()), QString());
    // After the save the engine goes on from the file as written.
    for (const QByteArray& name : {QByteArray("shop"), QByteArray("shops"), QByteArray("kELVI")}) {
        EXPECT_EQ(failureOf(engine.value().addAlias(name, "INTRBASE", "")), NameNotUniqueText) << name.toStdString();
    }

    // Looked up as a name is taken.
    const Result<EngineConfig> reader = ConfigFile(path).read();
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader.value().alias(u"\u00e9COLE").value_or(Alias()).name, QStringLiteral("\u00c9cole"));
    EXPECT_EQ(reader.value().alias(u"kelvin").value_or(Alias()).type, QStringLiteral("INTRBASE"));
    EXPECT_FALSE(reader.value().alias(u"Kelv"));
    QStringList names;
    for (const Alias& a : reader.value().aliases()) {
        names.append(a.name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Shop"), QStringLiteral("quoted ] name"), QStringLiteral("\u00c9cole"),
                                  QStringLiteral("\u212Aelvin"), QStringLiteral("SHOPS"), QStringLiteral("Kelvi")}));
}

TEST(EngineConfigTest, LargeFileIsReadWholeWithItsLineNumbers) {
    // Hundreds of kilobytes, with names beyond ASCII and CR LF line ends spread through it.
    const int count = 6000;
    QByteArray text = "# Brenmoor engine configuration, format 1\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray end = i % 7 == 0 ? "\r\n" : "\n";
        const QByteArray name = (i % 5 == 0 ? QByteArray("\xc3\x89") : QByteArray("E")) + QByteArray::number(i);
        text += "\n[" + name + "]" + end + "TYPE=INTRBASE" + end + "SERVER NAME=/data/db" + QByteArray::number(i) +
                ".gdb" + end;
    }
    EngineConfig config;
    ASSERT_TRUE(config.parse(text).ok());
    const QList<Alias> aliases = config.aliases();
    ASSERT_EQ(aliases.size(), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const Alias& a = aliases[i];
        const QString name = (i % 5 == 0 ? QStringLiteral("\u00e9") : QStringLiteral("e")) + QString::number(i);
        ASSERT_TRUE(config.contains(name));
        ASSERT_EQ(a.name.toCaseFolded(), name);
        ASSERT_EQ(a.type, QStringLiteral("INTRBASE"));
        ASSERT_EQ(a.parameters, (QList<QPair<QString, QString>>{
                                    {QStringLiteral("SERVER NAME"), QStringLiteral("/data/db%1.gdb").arg(i)}}));
    }
    EXPECT_FALSE(config.contains(QStringLiteral("e%1").arg(count)));

    // The same alias again at the end: named with the line it is on.
    const int lines = static_cast<int>(text.count('\n')) + 1;
    const brenmoor::core::Result<> twice = EngineConfig().parse(text + "[e1]\n");
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().message(), QStringLiteral("line %1: the alias \"e1\" appears a second time").arg(lines));
    EXPECT_EQ(twice.error().code(), status::InvalidConfigFile);
}

const QByteArray HeaderLine = "# Brenmoor engine configuration, format 1\n";

// The text is decoded in blocks of 16 KiB, each ending at the first line end from there on.
// A file whose first 16384 bytes end with tail: the header, "[A]" and 1091 settings (the
// last one as long as it takes), 1093 whole lines, then tail, which starts line 1094.
QByteArray firstBlockEndingWith(const QByteArray& tail) {
    QByteArray text = HeaderLine + "[A]\n";
    for (int i = 0; i < 1090; ++i) {
        text += "K" + QByteArray::number(i).rightJustified(4, '0') + "=value\n";
    }
    const qsizetype last = 16384 - tail.size() - text.size() - 1;
    return text + "LAST=" + QByteArray(last - 5, 'v') + "\n" + tail;
}

// A line is counted once whatever side of a block's end it falls on: the block ending on a
// blank line or on a CR LF, the failing line the last of one block or the first of the next.
TEST(EngineConfigTest, LinesAroundTheEndOfABlockKeepTheirNumbers) {
    const struct {
        const char* label;
        QByteArray tail; // the last bytes of the first 16384
        QByteArray rest;
        qsizetype line; // of the open quote
    } cases[] = {
        {.label = "the first line of the next block after a full line", .tail = "", .rest = "X=\"open\n", .line = 1094},
        {.label = "the last line of the block, after a blank line", .tail = "\n", .rest = "X=\"open\n", .line = 1095},
        {.label = "the first line after a block ending on a blank line",
         .tail = "",
         .rest = "\nX=\"open\n",
         .line = 1095},
        {.label = "the first line after a block ending on two blank lines",
         .tail = "\n",
         .rest = "\nX=\"open\n",
         .line = 1096},
        {.label = "the second line of the next block, after a blank one",
         .tail = "",
         .rest = "\n\nX=\"open\n",
         .line = 1096},
        {.label = "the first line after a block ending on a CR LF",
         .tail = "Y=1\r",
         .rest = "\nX=\"open\r\n",
         .line = 1095},
        {.label = "the first line after a block ending on a blank CR LF line",
         .tail = "\r",
         .rest = "\nX=\"open\r\n",
         .line = 1095},
        {.label = "the first line after a block ending on two blank CR LF lines",
         .tail = "\r\n\r",
         .rest = "\nX=\"open\r\n",
         .line = 1096},
        {.label = "the last line of the block, after a CR LF",
         .tail = "\r\n",
         .rest = "X=\"open\r\nY=1\r\n",
         .line = 1095},
        {.label = "a line across the block's start", .tail = "X=\"op", .rest = "en\n\n", .line = 1094},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray first = firstBlockEndingWith(c.tail);
        ASSERT_EQ(first.size(), 16384);
        EngineConfig config;
        if (!c.tail.contains('"')) {
            ASSERT_EQ(failureOf(config.parse(first + "\n")), QString()); // good up to there
        }
        const Result<> parsed = config.parse(first + c.rest + "[B]\nTYPE=T\n");
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().message(), QStringLiteral("line %1: a string without its closing quote").arg(c.line));
        ASSERT_TRUE(parsed.error().line().has_value());
        EXPECT_EQ(parsed.error().line()->line, c.line);
    }
}

// Names and values keep their blanks and lose only their quotes; comments are no settings, and
// a second TYPE is a parameter like any other.
TEST(EngineConfigTest, SettingsAreReadAsTheLinesHoldThem) {
    struct Case {
        QByteArray section;
        Alias alias;
    };
    const QList<Case> cases = {
        {.section = "[ Shop ] \t\nTYPE= INTRBASE \nSERVER NAME =/data/shop.gdb\n",
         .alias = {.name = QStringLiteral(" Shop "),
                   .type = QStringLiteral(" INTRBASE "),
                   .parameters = {{QStringLiteral("SERVER NAME "), QStringLiteral("/data/shop.gdb")}}}},
        {.section = "[A]\r\nTYPE=T\r\n; X=a comment\r\n# Y=another\r\nTYPE=second\r\nK=a=b\r\n\"Q=\"=\"v\\\" \"\r\n",
         .alias = {.name = QStringLiteral("A"),
                   .type = QStringLiteral("T"),
                   .parameters = {{QStringLiteral("TYPE"), QStringLiteral("second")},
                                  {QStringLiteral("K"), QStringLiteral("a=b")},
                                  {QStringLiteral("Q="), QStringLiteral("v\" ")}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.toStdString());
        EngineConfig config;
        ASSERT_EQ(failureOf(config.parse(HeaderLine + c.section)), QString());
        EXPECT_EQ(config.aliases(), QList<Alias>{c.alias});
    }
}

// A byte order mark is the file's own only at its very start: anywhere else in a file, however
// long, it is a character of the line it starts.
TEST(EngineConfigTest, AByteOrderMarkStartsTheFileOnlyOnce) {
    QByteArray text = "\xef\xbb\xbf" + HeaderLine + "[A]\nTYPE=T\n";
    QList<QPair<QString, QString>> expected;
    for (int i = 0; i < 3000; ++i) {
        text += "\xef\xbb\xbfK" + QByteArray::number(i) + "=v\n";
        expected.append({QChar(QChar::ByteOrderMark) + QStringLiteral("K%1").arg(i), QStringLiteral("v")});
    }
    EngineConfig config;
    ASSERT_EQ(failureOf(config.parse(text)), QString());
    const QList<Alias> aliases = config.aliases();
    ASSERT_EQ(aliases.size(), 1);
    EXPECT_EQ(aliases[0].parameters, expected);
}

TEST(EngineConfigTest, ParseFailureGivesTheLineAndTheReason) {
    struct Case {
        QByteArray bytes;
        QString message;
    };
    const QList<Case> cases = {
        {.bytes = "[A]\n",
         .message =
             QStringLiteral("line 1: the file does not start with \"# Brenmoor engine configuration, format 1\"")},
        {.bytes = "# Brenmoor engine configuration, format 2\n",
         .message = QStringLiteral("line 1: format version 2 is not one this engine reads")},
        {.bytes = HeaderLine + "K=v\n", .message = QStringLiteral("line 2: a setting outside any alias section")},
        {.bytes = HeaderLine + "[A] x\n", .message = QStringLiteral("line 2: text after the section name")},
        {.bytes = HeaderLine + "[A]\n[\"B\"x]\n",
         .message = QStringLiteral("line 3: a section name is not closed by \"]\"")},
        {.bytes = HeaderLine + "[]\n", .message = QStringLiteral("line 2: an empty alias name")},
        {.bytes = HeaderLine + "[\"\"]\n", .message = QStringLiteral("line 2: an empty alias name")},
        {.bytes = HeaderLine + "[A]\n\"K\" =v\n",
         .message = QStringLiteral("line 3: a quoted name is not followed by \"=\"")},
        {.bytes = HeaderLine + "[A]\nK=\"v\" \n", .message = QStringLiteral("line 3: text after a quoted value")},
        {.bytes = HeaderLine + "[A]\r\n\r\n[\"a\"]\r\n",
         .message = QStringLiteral("line 4: the alias \"a\" appears a second time")},
        {.bytes = HeaderLine + "[A]\nK=v\n[B]\nK=\xe9\n",
         .message = QStringLiteral("line 5: the line is not valid UTF-8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EngineConfig config;
        EXPECT_EQ(failureOf(config.parse(c.bytes)), c.message);
        EXPECT_EQ(config.bytes(), HeaderLine); // as it was
    }
}
} // namespace
