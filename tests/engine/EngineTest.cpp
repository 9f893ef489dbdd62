// The engine's configuration file and parameter strings: what is written reads back
// exactly, what others wrote survives, and what cannot be parsed stops the engine.

#include "engine/Engine.h"
#include "engine/ParameterString.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ScratchHome.h"

using namespace brenmoor::engine;

namespace {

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
    Engine engine(path, 65001);
    ASSERT_EQ(engine.init(), status::Ok);
    ASSERT_EQ(engine.addAlias(nullptr, "SHOP", "INTRBASE",
                              R"(SERVER NAME:"/data/shop.gdb";USER NAME:"sysdba";SQLPASSTHRU MODE:"SHARED )"
                              R"(NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
                              true),
              status::Ok);
    ASSERT_EQ(engine.saveConfig(nullptr, nullptr, true), status::Ok) << engine.errorTexts().join('\n').toStdString();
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

    const QList<QPair<QString, QString>> names = {
        {QStringLiteral("with ] bracket"), QStringLiteral("a=b")},
        {QStringLiteral(" padded "), QStringLiteral(" lead and trail ")},
        {QStringLiteral(";looks like a comment"), QStringLiteral(";also")},
        {QStringLiteral("#hash"), QStringLiteral("\"quoted\"")},
        {QStringLiteral("[bracket"), QStringLiteral("back\\slash \\n not a newline \\\\")},
        {QStringLiteral("\u00c9cole \u65e5\u672c"), QStringLiteral("tab\there")},
        {QStringLiteral("quote\"in"), QStringLiteral("bell\u0007 and \u0085 and \u2028")},
        {QStringLiteral("eq=sign"), QStringLiteral("C:\\plain\\path;x\";")},
    };
    Engine engine(path, 65001);
    ASSERT_EQ(engine.init(), status::Ok);
    for (const auto& [name, value] : names) {
        const QList<QPair<QString, QString>> params = {{QStringLiteral("SERVER NAME"), value},
                                                       {QStringLiteral("EMPTY"), QString()}};
        ASSERT_EQ(engine.addAlias(nullptr, name.toUtf8(), "INTRBASE", paramsOf(params), true), status::Ok)
            << name.toStdString() << engine.errorTexts().join('\n').toStdString();
    }
    ASSERT_EQ(engine.saveConfig(nullptr, nullptr, true), status::Ok) << engine.errorTexts().join('\n').toStdString();
    EXPECT_TRUE(ScratchHome::readFile(path).startsWith(foreign));

    Engine reader(path, 65001);
    ASSERT_EQ(reader.init(), status::Ok) << reader.errorTexts().join('\n').toStdString();
    const auto& aliases = reader.config().aliases();
    ASSERT_EQ(aliases.size(), names.size() + 1);
    EXPECT_EQ(aliases[0].parameters.value(0).second, QStringLiteral("C:\\tables\\n"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].first.toStdString());
        const Alias& a = aliases[i + 1];
        EXPECT_EQ(a.name, names[i].first);
        EXPECT_EQ(a.type, QStringLiteral("INTRBASE"));
        ASSERT_EQ(a.parameters.size(), 2);
        EXPECT_EQ(a.parameters[0].second, names[i].second);
        EXPECT_EQ(a.parameters[1].second, QString());
    }
}

TEST(EngineConfigTest, UnparsableFileStopsTheStartNamingFileAndLine) {
    const char* header = "# Brenmoor engine configuration, format 1\n";
    struct Case {
        QByteArray bytes;
        int line;
    };
    const QList<Case> cases = {
        {"[SHOP]\nTYPE=INTRBASE\n", 1},                     // not our file
        {"# Brenmoor engine configuration, format 2\n", 1}, // a newer format
        {QByteArray(header) + "NAME=outside\n", 2},         // setting before any alias
        {QByteArray(header) + "[A]\nX=\"open\n", 3},        // quote not closed
        {QByteArray(header) + "[A]\nX=\"a\\q\"\n", 3},      // unknown escape
        {QByteArray(header) + "[A]\n[B\n", 3},              // section not closed
        {QByteArray(header) + "[A]\n\n[a]\n", 4},           // the same alias twice
        {QByteArray(header) + "[A]\nX=\xff\xfe\n", 3},      // not UTF-8
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        ScratchHome::writeFile(path, c.bytes);
        Engine engine(path, 65001);
        EXPECT_EQ(engine.init(), status::InvalidConfigFile);
        const QString text = engine.errorTexts().join('\n');
        EXPECT_NE(text.indexOf(QStringLiteral("%1, line %2:").arg(path).arg(c.line)), -1) << text.toStdString();
        EXPECT_EQ(engine.addAlias(nullptr, "X", "INTRBASE", "", true), status::NotInitialized);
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
    Engine engine(path, 65001);
    ASSERT_EQ(engine.init(), status::Ok) << engine.errorTexts().join('\n').toStdString();
    struct Case {
        QByteArray name;
        DBIResult status;
    };
    const QList<Case> cases = {
        {"SHOP", status::NameNotUnique},
        {"shop", status::NameNotUnique},
        {"QUOTED ] NAME", status::NameNotUnique},
        {"\xc3\xa9"
         "COLE",
         status::NameNotUnique},
        {"KELVIN", status::NameNotUnique},
        {"SHOPS", status::Ok},
        {"Kelvi", status::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine.addAlias(nullptr, c.name, "INTRBASE", "", true), c.status) << c.name.toStdString();
    }
    ASSERT_EQ(engine.saveConfig(nullptr, nullptr, true), status::Ok) << engine.errorTexts().join('\n').toStdString();
    // After the save the engine goes on from the file as written.
    for (const QByteArray& name : {QByteArray("shop"), QByteArray("shops"), QByteArray("kELVI")}) {
        EXPECT_EQ(engine.addAlias(nullptr, name, "INTRBASE", "", true), status::NameNotUnique) << name.toStdString();
    }

    Engine reader(path, 65001);
    ASSERT_EQ(reader.init(), status::Ok) << reader.errorTexts().join('\n').toStdString();
    QStringList names;
    for (const Alias& a : reader.config().aliases()) {
        names.append(a.name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Shop"), QStringLiteral("quoted ] name"), QStringLiteral("\u00c9cole"),
                                  QStringLiteral("\u212Aelvin"), QStringLiteral("SHOPS"), QStringLiteral("Kelvi")}));
}

TEST(EngineTest, RefusedAliases) {
    QTemporaryDir dir;
    Engine engine(dir.filePath(QStringLiteral("engine.cfg")), 850);
    ASSERT_EQ(engine.init(), status::Ok);
    ASSERT_EQ(engine.addAlias(nullptr,
                              "\x90"
                              "COLE",
                              "INTRBASE", "", true),
              status::Ok); // É in code page 850
    struct Case {
        QByteArray name;
        QByteArray params;
        DBIResult status;
        QString text;
    };
    const QList<Case> cases = {
        {"\x82"
         "cole",
         "", status::NameNotUnique, QStringLiteral("Name not unique in this context.")}, // é: the same letter
        {"", "", status::InvalidParameter, QStringLiteral("The alias name is empty.")},
        {"TAB\tNAME", "", status::InvalidParameter, QStringLiteral("The alias name contains a control character.")},
        {"P", R"(A:"1";A:"2")", status::InvalidParameter, QStringLiteral("The parameter A is given twice.")},
        {"P", R"(TYPE:"X")", status::InvalidParameter,
         QStringLiteral("TYPE is set by the driver type, not a parameter.")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine.addAlias(nullptr, c.name, "INTRBASE", c.params, true), c.status);
        EXPECT_EQ(engine.errorTexts(), QStringList{c.text});
    }
    EXPECT_EQ(engine.unsaved().size(), 1);
}

TEST(ParameterStringTest, ReadsByTheOneUnambiguousBoundary) {
    using P = ParameterString::Parameters;
    struct Case {
        QString text;
        bool ok;
        P params;
    };
    const QList<Case> cases = {
        {QString(), true, {}},
        {QStringLiteral(R"(A:"1")"), true, {{"A", "1"}}},
        {QStringLiteral(R"(A:"";B:"2")"), true, {{"A", ""}, {"B", "2"}}},
        {QStringLiteral(R"(A:"x"y";B:";")"), true, {{"A", "x\"y"}, {"B", ";"}}},
        {QStringLiteral(R"(A:"ends with quote"";B:"2")"), true, {{"A", "ends with quote\""}, {"B", "2"}}},
        {QStringLiteral(R"(A:"semi";not a name";B:"b")"), true, {{"A", "semi\";not a name"}, {"B", "b"}}},
        {QStringLiteral(R"(SERVER NAME:"/a b/c:d.gdb")"), true, {{"SERVER NAME", "/a b/c:d.gdb"}}},
        {QStringLiteral(R"(A:"open)"), false, {}},
        {QStringLiteral(R"(A:"1";)"), false, {}},
        {QStringLiteral(R"(:"1")"), false, {}},
        {QStringLiteral(R"(A="1")"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        P out;
        QString error;
        EXPECT_EQ(ParameterString::parse(c.text, out, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.params);
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

} // namespace
