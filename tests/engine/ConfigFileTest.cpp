// The engine's file as other programs change it: removing an alias cuts its section and
// nothing else, and whatever is refused leaves the file as it was.

#include "engine/ConfigFile.h"
#include "engine/EngineStatus.h"

#include "FailingFileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

#include "EngineTexts.h"
#include "QtPrinters.h"
#include "ScratchHome.h"

using namespace brenmoor::engine;
using brenmoor::core::Result;
using brenmoor::test::NameNotUniqueText;

namespace {

// CR LF line ends in one section, a quoted name in the next, no line end after the last;
// the comment and the line that is no setting belong to the first section.
const QByteArray Head = "# Brenmoor engine configuration, format 1\n; kept by hand\n";
const QByteArray First = "[First]\r\nTYPE=INTRBASE\r\nSERVER NAME=/data/first.gdb\r\n; said of Middle\r\n"
                         "not a setting\r\n\r\n";
// The name is quoted because it holds a "]" itself; read back it is Middle ], without the quotes.
const QByteArray Middle = "[\"Middle ]\"]\nTYPE=PARADOX\n\n";
const QByteArray Last = "[Last]\nTYPE=INTRBASE\nPATH=\"/x\"";

// Each name is given in another case than the file has it, so a match must ignore case. The
// expected bytes are joined from the same pieces, so a changed CR LF, blank line or quote
// elsewhere would show.
TEST(ConfigFileTest, RemoveCutsTheSectionAndKeepsEverythingElse) {
    struct Case {
        QString name;
        QByteArray after;
    };
    const QList<Case> cases = {
        {.name = QStringLiteral("first"), .after = Head + Middle + Last},
        {.name = QStringLiteral("MIDDLE ]"), .after = Head + First + Last},
        {.name = QStringLiteral("lAST"), .after = Head + First + Middle},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Written anew each round, as the remove and the add below both change the file.
        ScratchHome::writeFile(path, Head + First + Middle + Last);
        const Result<EngineConfig> removed = ConfigFile(path).remove(c.name);
        ASSERT_TRUE(removed.ok()) << removed.error().message().toStdString();
        EXPECT_EQ(ScratchHome::readFile(path), c.after);
        // The configuration handed back must already lack the alias, as the file does.
        EXPECT_FALSE(removed.value().contains(c.name));
        // The name is free again.
        const Alias again{.name = c.name, .type = QStringLiteral("INTRBASE"), .parameters = {}};
        // A new ConfigFile knows only what is on disk, so a section left behind there would make
        // this add fail as a taken name.
        ASSERT_TRUE(ConfigFile(path).add({again}).ok());
        // Only the part before the new section is compared: adding may put bytes after the kept
        // text but change none of it.
        EXPECT_EQ(ScratchHome::readFile(path).left(c.after.size()), c.after);
    }
}

TEST(ConfigFileTest, RefusalsLeaveTheFileAsItWas) {
    const QByteArray good = Head + First + Middle + Last;
    const QByteArray damaged = Head + First + "TYPE=\"open\n";
    const Alias shop{.name = QStringLiteral("shop"), .type = QStringLiteral("INTRBASE"), .parameters = {}};
    struct Case {
        const char* label;
        QByteArray before; // empty: no file
        std::function<Result<EngineConfig>(const ConfigFile&)> call;
        std::uint32_t status;
        QString message; // the start of it
    };
    // "Firs" is only the start of a name in the file, so a match by prefix would wrongly succeed.
    // "LAST" differs from a taken name in nothing but case.
    const QList<Case> cases = {
        {.label = "remove an unknown name",
         .before = good,
         .call = [](const ConfigFile& f) { return f.remove(QStringLiteral("Firs")); },
         .status = status::NoSuchAlias,
         .message = QStringLiteral("No alias named \"Firs\".")},
        {.label = "remove from no file",
         .before = QByteArray(),
         .call = [](const ConfigFile& f) { return f.remove(QStringLiteral("First")); },
         .status = status::NoSuchAlias,
         .message = QStringLiteral("No alias named \"First\".")},
        {.label = "remove from a file that cannot be parsed",
         .before = damaged,
         .call = [](const ConfigFile& f) { return f.remove(QStringLiteral("First")); },
         .status = status::InvalidConfigFile,
         .message = QStringLiteral("Invalid configuration file.\n%1, line 9: a string without its closing quote.")},
        {.label = "add a taken name",
         .before = good,
         .call =
             [](const ConfigFile& f) {
                 return f.add({Alias{QStringLiteral("LAST"), QStringLiteral("X"), {}}});
             },
         .status = status::NameNotUnique,
         .message = NameNotUniqueText},
        {.label = "add to a file that cannot be parsed",
         .before = damaged,
         .call = [&](const ConfigFile& f) { return f.add({shop}); },
         .status = status::InvalidConfigFile,
         .message = QStringLiteral("Invalid configuration file.\n%1, line 9: a string without its closing quote.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder for each case, so that the case without a file does not find one from an
        // earlier round.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("engine.cfg"));
        if (!c.before.isEmpty()) {
            ScratchHome::writeFile(path, c.before);
        }
        const Result<EngineConfig> result = c.call(ConfigFile(path));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code(), c.status);
        // Only a message with a place for the path goes through arg, which warns when there is no
        // marker to fill.
        EXPECT_EQ(result.error().message(), c.message.contains(QStringLiteral("%1")) ? c.message.arg(path) : c.message);
        // Hidden files are listed too, so a temporary file left behind under a dot name would
        // show. Where there was no file, the refused call must not have created one.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, c.before.isEmpty() ? QStringList() : QStringList{QStringLiteral("engine.cfg")});
        if (!c.before.isEmpty()) {
            EXPECT_EQ(ScratchHome::readFile(path), c.before);
        }
    }
}

// A file the user made read-only in a folder they may write is not rewritten: the file is
// asked about itself, not only its folder.
TEST(ConfigFileTest, AFileOrFolderRefusedToWritingIsLeftAsItWas) {
    using brenmoor::test::FailingFileOps;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    const QByteArray before = Head + First + Middle + Last;
    const struct {
        const char* label;
        QString refused; // the one path refused, or none
    } cases[] = {
        {.label = "the folder refused", .refused = dir.path()},
        {.label = "the file refused", .refused = path},
        {.label = "neither refused", .refused = QString()},
    };
    // The last case refuses nothing and must succeed: it shows that the other two fail because of
    // the refused path alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchHome::writeFile(path, before);
        // The answer is an errno value, 0 for no failure. Only the Access question about the one
        // path gets EACCES. The lambda holds c by reference, so ops is made anew within each
        // round.
        const auto ops = std::make_shared<FailingFileOps>([&](FailingFileOps::Call call, const QString& asked) {
            return call == FailingFileOps::Call::Access && asked == c.refused ? EACCES : 0;
        });
        const Result<EngineConfig> removed = ConfigFile(path, ops).remove(QStringLiteral("Middle ]"));
        if (c.refused.isEmpty()) {
            ASSERT_TRUE(removed.ok()) << removed.error().message().toStdString();
            EXPECT_EQ(ScratchHome::readFile(path), Head + First + Last);
            continue;
        }
        ASSERT_FALSE(removed.ok());
        EXPECT_EQ(removed.error().code(), status::ConfigWriteError);
        // The message names the configuration file first and then the path that was refused, which
        // is the folder in one case and the file itself in the other.
        EXPECT_EQ(removed.error().message(),
                  QStringLiteral("Cannot write the configuration file %1.\n%2: may not be written: Permission denied")
                      .arg(path, c.refused));
        EXPECT_EQ(ScratchHome::readFile(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("engine.cfg")});
    }
}

// A configuration handed over with room to grow, of the very bytes the file holds, is
// appended to where its text lies; one that still shares its text is left as it was.
TEST(ConfigFileTest, AddAppendsToTheKnownTextWhereItLies) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    const QByteArray before = Head + First + Middle + Last;
    // The first line end closes the PATH line, the second makes the blank line before the section.
    // These are exactly the bytes the add appends, so their size is also the room to reserve.
    const QByteArray section = "\n\n[NEW]\nTYPE=INTRBASE\n"; // Last ends without a line end
    const Alias added{.name = QStringLiteral("NEW"), .type = QStringLiteral("INTRBASE"), .parameters = {}};
    ScratchHome::writeFile(path, before);
    const ConfigFile file(path);

    Result<EngineConfig> known = file.read();
    ASSERT_TRUE(known.ok());
    // The room is made before the address is taken, since reserving may itself move the text.
    known.value().reserve(section.size());
    const char* const text = known.value().bytes().constData();
    // Moved, not copied: a second holder of the text would force a copy on appending, and the
    // address checked below would change.
    const Result<EngineConfig> grown = file.add({added}, std::move(known).value());
    ASSERT_TRUE(grown.ok()) << grown.error().message().toStdString();
    EXPECT_EQ(grown.value().bytes(), before + section);
    EXPECT_EQ(grown.value().bytes().constData(), text);
    EXPECT_EQ(ScratchHome::readFile(path), before + section);

    // The file goes back to the bytes that the next configuration is read from, without the alias
    // added above.
    ScratchHome::writeFile(path, before);
    const Result<EngineConfig> kept = file.read();
    ASSERT_TRUE(kept.ok());
    // Here kept stays in use by the caller, so the add must grow a text of its own.
    ASSERT_TRUE(file.add({added}, kept.value()).ok());
    EXPECT_EQ(kept.value().bytes(), before);
    EXPECT_FALSE(kept.value().contains(added.name));
}

TEST(ConfigFileTest, ReadGivesTheAliasesInTheFilesOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    // A missing file is no failure but a configuration without aliases.
    const Result<EngineConfig> none = ConfigFile(path).read();
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().aliases().isEmpty());

    ScratchHome::writeFile(path, Head + First + Middle + Last);
    const Result<EngineConfig> read = ConfigFile(path).read();
    ASSERT_TRUE(read.ok());
    // TYPE becomes the alias's type and is not repeated among the parameters. The comment and the
    // line that is no setting do not appear, and the quotes around /x are gone.
    const QList<Alias> expected = {
        {.name = QStringLiteral("First"),
         .type = QStringLiteral("INTRBASE"),
         .parameters = {{QStringLiteral("SERVER NAME"), QStringLiteral("/data/first.gdb")}}},
        {.name = QStringLiteral("Middle ]"), .type = QStringLiteral("PARADOX"), .parameters = {}},
        {.name = QStringLiteral("Last"),
         .type = QStringLiteral("INTRBASE"),
         .parameters = {{QStringLiteral("PATH"), QStringLiteral("/x")}}},
    };
    EXPECT_EQ(read.value().aliases(), expected);
}

} // namespace
