// The desktop side of the file-type registration: what a start writes, that an unchanged
// desktop is left alone and a damaged one mended, that failures come back as a sentence,
// and that a program installed for the system keeps no copy of its files in the home.

#include "desktop/DesktopRegistration.h"
#include "LockHolder.h"
#include "ScratchHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <sys/stat.h>
#include <tuple>
#include <utility>
#include <vector>

namespace registration = brenmoor::desktop::registration;
using Mode = registration::Mode;

namespace {

const QString entry = QStringLiteral("applications/brenmoor.desktop");
const QString package = QStringLiteral("mime/packages/brenmoor.xml");
const QString icon48 = QStringLiteral("icons/hicolor/48x48/apps/brenmoor.png");
const QString typeIcon256 = QStringLiteral("icons/hicolor/256x256/mimetypes/application-x-brenmoor-gdb.png");

// The entry a start writes for /opt/brenmoor/bin/brenmoor.
const QByteArray optEntry = "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Brenmoor\n"
                            "Comment=Create a database engine alias for an InterBase database file\nIcon=brenmoor\n"
                            "TryExec=/opt/brenmoor/bin/brenmoor\nExec=/opt/brenmoor/bin/brenmoor %f\nTerminal=false\n"
                            "Categories=Development;Database;\nMimeType=application/x-brenmoor-gdb;\n";

// Two files plus two icons for each of six sizes, 14 paths in all. They are sorted, as
// desktopFiles() sorts its own, so that the two lists can be compared directly.
QStringList everyFile() {
    QStringList files{entry, package};
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        // The one argument replaces both %1 marks: 48 gives icons/hicolor/48x48/.
        const QString theme = QStringLiteral("icons/hicolor/%1x%1/").arg(size);
        files << theme + QStringLiteral("apps/brenmoor.png")
              << theme + QStringLiteral("mimetypes/application-x-brenmoor-gdb.png");
    }
    files.sort();
    return files;
}

// One picture per size serves both as the program's icon and as the file type's icon, so the tests
// compare both copies with these bytes.
QByteArray sourceIcon(int size) {
    return ScratchHome::readFile(QStringLiteral(BRENMOOR_DATA_DIR "/icons/%1x%1/brenmoor.png").arg(size));
}

// The desktop files under a data folder, relative to it.
QStringList desktopFiles(const QString& dataDir) {
    QStringList out;
    for (const char* folder : {"applications", "mime/packages", "icons"}) {
        // Hidden files are not listed here, unlike in stampTree(), so a leftover whose name starts
        // with a dot shows up in the stamps but not in this list.
        QDirIterator it(dataDir + QLatin1Char('/') + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cuts off the folder and the slash after it, which leaves paths in the form
            // everyFile() uses.
            const QString path = it.next().mid(dataDir.size() + 1);
            if (!path.endsWith(QLatin1String(".cache"))) {
                out << path;
            }
        }
    }
    // QDirIterator promises no order.
    out.sort();
    return out;
}

// Every file and folder under a tree with what a write would change about it.
using TreeStamp = std::map<QString, std::tuple<long long, long long, unsigned long long, long long>>;
// Keyed by full path, so a file that appears or vanishes also makes two stamps differ. Compare
// stamps of the same root only; the root folder itself is not in the map.
TreeStamp stampTree(const QString& root) {
    TreeStamp out;
    // Hidden and System bring in dot files and broken links, so a stray temporary file cannot go
    // unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Zeroed first, so a path that is gone by the time of lstat gets a stamp of zeros instead
        // of random values. lstat describes a link itself, not the file it points to.
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        // The inode gives away a file replaced by a new one of the same name, even when size and
        // time happen to agree.
        out[path] = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ino, st.st_size};
    }
    return out;
}

class DesktopSync : public ::testing::Test {
protected:
    // XDG_DATA_DIRS must point into the scratch home before a test syncs: otherwise a copy of the
    // program installed on the test machine could decide whether the home gets its files. The
    // folder "first" is searched before "second", which the InstalledEntry cases depend on.
    void SetUp() override {
        // System data folders of the test's own, empty unless a test fills them.
        m_home.setEnv("XDG_DATA_DIRS",
                      QFile::encodeName(system() + QStringLiteral("/first:") + system() + QStringLiteral("/second")));
        // Stand-ins for the cache tools that record each run and leave a cache behind, alone on
        // the path (shell built-ins only), so that a test can take one away.
        for (const auto& [tool, cache] : cacheTools) {
            standIn(QLatin1String(tool),
                    "echo \"${0##*/} $*\" >> '" + QFile::encodeName(toolLog()) + "'\n: > " + QByteArray(cache) + "\n");
        }
        m_home.setEnv("PATH", QFile::encodeName(bin()));
    }

    // Each cache path names the argument that holds the folder: $1 for the first tool, $2 after
    // -q, and $3 after the two options of the icon tool. A change to the options that sync passes
    // has to be followed here and in toolRun().
    static constexpr std::pair<const char*, const char*> cacheTools[] = {
        {"update-mime-database", "\"$1/mime.cache\""},
        {"update-desktop-database", "\"$2/mimeinfo.cache\""},
        {"gtk-update-icon-cache", "\"$3/icon-theme.cache\""}};

    QString bin() const { return m_home.path(QStringLiteral("bin")); }
    // The body comes without the interpreter line, which is added here; code that puts a saved
    // script back has to cut that line off first.
    void standIn(const QString& tool, const QByteArray& body) const {
        const QString script = bin() + QLatin1Char('/') + tool;
        ScratchHome::writeFile(script, "#!/bin/sh\n" + body);
        // Without the execute right the script could not be started as a tool.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool sync(Mode mode) {
        const brenmoor::core::Result<> synced = registration::sync(mode, m_exe);
        // Emptied on success, so a message never outlives the failure it belongs to.
        m_error = synced ? QString() : synced.error().message();
        return synced.ok();
    }
    QString system() const { return m_home.path(QStringLiteral("system")); }
    QString toolLog() const { return m_home.path(QStringLiteral("tools.log")); }
    // Turns a path as listed by everyFile() into the full path in the scratch home.
    QString data(const QString& rel) const { return m_home.dataHome() + QLatin1Char('/') + rel; }
    QString mimeApps() const { return m_home.configHome() + QStringLiteral("/mimeapps.list"); }
    // What the stand-in records for the cache of a folder: "mime", "applications" or "icons/hicolor".
    QByteArray toolRun(const QString& folder) const {
        const std::map<QString, QByteArray> tools{
            {QStringLiteral("mime"), "update-mime-database "},
            {QStringLiteral("applications"), "update-desktop-database -q "},
            {QStringLiteral("icons/hicolor"), "gtk-update-icon-cache --quiet --ignore-theme-index "}};
        return tools.at(folder) + QFile::encodeName(data(folder)) + "\n";
    }

    ScratchHome m_home;
    // No test creates this program; its path just has to turn up in the entry. Tests that start
    // another program assign a new path before calling sync().
    QString m_exe = QStringLiteral("/opt/brenmoor/bin/brenmoor");
    QString m_error;
};

TEST_F(DesktopSync, FirstStartWritesTheDesktopFilesAndRunsTheCacheTools) {
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();

    // Equality of the whole lists, so a file too many fails as well as one missing.
    EXPECT_EQ(desktopFiles(m_home.dataHome()), everyFile());
    EXPECT_EQ(ScratchHome::readFile(data(entry)), optEntry);
    const QByteArray types = ScratchHome::readFile(data(package));
    EXPECT_TRUE(types.contains("<mime-type type=\"application/x-brenmoor-gdb\">")) << types.constData();
    EXPECT_TRUE(types.contains("<glob pattern=\"*.gdb\"/>"));
    EXPECT_TRUE(types.contains("<icon name=\"application-x-brenmoor-gdb\"/>"));
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString theme = data(QStringLiteral("icons/hicolor/%1x%1/").arg(size));
        EXPECT_EQ(ScratchHome::readFile(theme + QStringLiteral("apps/brenmoor.png")), sourceIcon(size)) << size;
        EXPECT_EQ(ScratchHome::readFile(theme + QStringLiteral("mimetypes/application-x-brenmoor-gdb.png")),
                  sourceIcon(size))
            << size;
    }
    // The file did not exist before, so both groups are new, with an empty line between them.
    EXPECT_EQ(ScratchHome::readFile(mimeApps()),
              "[Default Applications]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"
              "\n[Added Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n");
    // Each tool runs once, in this order, although twelve icons were written.
    EXPECT_EQ(ScratchHome::readFile(toolLog()), toolRun(QStringLiteral("mime")) +
                                                    toolRun(QStringLiteral("applications")) +
                                                    toolRun(QStringLiteral("icons/hicolor")));
}

TEST_F(DesktopSync, UnchangedStartWritesNothingAndRunsNothing) {
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    const QByteArray log = ScratchHome::readFile(toolLog());
    // Taken over the whole scratch home, so the settings, the caches and the tool log are covered
    // too. It is also taken before the locks, which therefore must not alter the tree either.
    const TreeStamp before = stampTree(m_home.root());
    // Other writers hold the locks of the folders: an unchanged start looks without locking,
    // so it neither waits for them nor gives up on them.
    const brenmoor::test::LockHolder entryWriter(data(entry));
    const brenmoor::test::LockHolder listWriter(mimeApps());
    // If the locks were not held, the starts below would prove nothing about waiting.
    ASSERT_TRUE(entryWriter.holds());
    ASSERT_TRUE(listWriter.holds());
    // SetUp must be idle as well: the first start has already made the program the default, so
    // there is nothing left to claim.
    for (const Mode mode : {Mode::Open, Mode::SetUp}) {
        ASSERT_TRUE(sync(mode)) << m_error.toStdString();
        EXPECT_EQ(stampTree(m_home.root()), before);
        EXPECT_EQ(ScratchHome::readFile(toolLog()), log);
    }
}

// What happened to the desktop since the last start, and what the next start rewrites.
struct MendCase {
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores
    // but no spaces.
    const char* name;
    // Runs between the two starts and gets the data folder of the scratch home.
    std::function<void(const QString& dataHome)> change;
    // The program of the second start; the first one is always the fixture's m_exe.
    QString program;
    // Relative paths as in everyFile(). A file not named here must keep its stamp.
    QStringList rewritten;
    QStringList caches; // the folders whose cache tool runs, in order
};

// Makes GoogleTest print the case's name in a failure instead of the raw bytes of the struct.
void PrintTo(const MendCase& c, std::ostream* os) {
    *os << c.name;
}

// DesktopSync already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in Test a second time.
class Mend : public DesktopSync, public ::testing::WithParamInterface<MendCase> {};

TEST_P(Mend, RewritesOnlyWhatDiffers) {
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    // Drops the runs of the first start, so that the log compared at the end belongs to the second
    // one alone.
    QFile::remove(toolLog());
    GetParam().change(m_home.dataHome());
    // Taken after the change, so that the difference shows what the start wrote and not what the
    // case did. Not const, because operator[] is used on it below.
    TreeStamp before = stampTree(m_home.dataHome());

    m_exe = GetParam().program;
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_EQ(desktopFiles(m_home.dataHome()), everyFile());
    // The newlines on both sides pin the whole line. TryExec is used because it holds a path with
    // a space unquoted, as in ProgramMoved, whereas Exec would put quotes around it.
    EXPECT_TRUE(ScratchHome::readFile(data(entry)).contains("\nTryExec=" + m_exe.toUtf8() + "\n"));
    EXPECT_EQ(ScratchHome::readFile(data(icon48)), sourceIcon(48));
    EXPECT_EQ(ScratchHome::readFile(data(typeIcon256)), sourceIcon(256));
    // The files rewritten are the ones named, and only those.
    TreeStamp after = stampTree(m_home.dataHome());
    for (const QString& path : everyFile()) {
        // For a deleted file operator[] supplies a stamp of zeros in before, so its return counts
        // as a rewrite.
        EXPECT_EQ(after[data(path)] != before[data(path)], GetParam().rewritten.contains(path)) << path.toStdString();
    }
    QByteArray runs;
    for (const QString& folder : GetParam().caches) {
        runs += toolRun(folder);
    }
    EXPECT_EQ(ScratchHome::readFile(toolLog()), runs);
}

const QString opt = QStringLiteral("/opt/brenmoor/bin/brenmoor");

// Damage in one folder leads to a rewrite there and to a run of that folder's tool, with the other
// two left alone. EntryCutShort keeps 40 bytes: 16 for the header line, 17 for the Type line and
// the word "Version", so the text stops in the middle of a line. MimeCacheDeleted has nothing to
// rewrite, yet the tool runs, since a missing cache is reason enough. ProgramMoved leaves the
// files as they are, and the new path alone makes the entry outdated.
INSTANTIATE_TEST_SUITE_P(
    Changes, Mend,
    ::testing::Values(
        MendCase{.name = "EntryDeleted",
                 .change = [](const QString& d) { QFile::remove(d + QLatin1Char('/') + entry); },
                 .program = opt,
                 .rewritten = {entry},
                 .caches = {QStringLiteral("applications")}},
        MendCase{
            .name = "EntryCutShort",
            .change = [](const QString& d) { ScratchHome::writeFile(d + QLatin1Char('/') + entry, optEntry.left(40)); },
            .program = opt,
            .rewritten = {entry},
            .caches = {QStringLiteral("applications")}},
        MendCase{.name = "EntryWithALineAppended",
                 .change =
                     [](const QString& d) {
                         // The lines a start writes are all still present, so a check for them
                         // alone would miss this change.
                         ScratchHome::writeFile(d + QLatin1Char('/') + entry, optEntry + "NoDisplay=true\n");
                     },
                 .program = opt,
                 .rewritten = {entry},
                 .caches = {QStringLiteral("applications")}},
        MendCase{.name = "PackageOverwritten",
                 .change = [](const QString& d) { ScratchHome::writeFile(d + QLatin1Char('/') + package, "<x/>\n"); },
                 .program = opt,
                 .rewritten = {package},
                 .caches = {QStringLiteral("mime")}},
        MendCase{.name = "IconsDeleted",
                 .change =
                     [](const QString& d) {
                         // Two sizes in two different folders, but the icon tool covers the whole
                         // theme and is expected to run once.
                         QFile::remove(d + QLatin1Char('/') + icon48);
                         QFile::remove(d + QLatin1Char('/') + typeIcon256);
                     },
                 .program = opt,
                 .rewritten = {icon48, typeIcon256},
                 .caches = {QStringLiteral("icons/hicolor")}},
        MendCase{.name = "MimeCacheDeleted",
                 .change = [](const QString& d) { QFile::remove(d + QStringLiteral("/mime/mime.cache")); },
                 .program = opt,
                 .rewritten = {},
                 .caches = {QStringLiteral("mime")}},
        MendCase{.name = "ProgramMoved",
                 .change = [](const QString&) {},
                 .program = QStringLiteral("/home/ann/brenmoor 2/brenmoor"),
                 .rewritten = {entry},
                 .caches = {QStringLiteral("applications")}}),
    [](const ::testing::TestParamInfo<MendCase>& param) { return std::string(param.param.name); });

TEST_F(DesktopSync, SetUpRunReclaimsTheDefaultAndAStartWithAFileLeavesItToTheUser) {
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    // Overwrites the whole list, so the added association from the first start is gone as well and
    // Open has something to restore.
    ScratchHome::writeFile(mimeApps(), "[Default Applications]\napplication/x-brenmoor-gdb=other.desktop;\n");
    // Open adds the association but leaves the other program as the default.
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_EQ(ScratchHome::readFile(mimeApps()),
              "[Default Applications]\napplication/x-brenmoor-gdb=other.desktop;\n"
              "\n[Added Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n");
    // SetUp puts this program first and keeps the user's choice behind it, so other.desktop
    // remains as the next candidate.
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    EXPECT_TRUE(
        ScratchHome::readFile(mimeApps())
            .startsWith("[Default Applications]\napplication/x-brenmoor-gdb=brenmoor.desktop;other.desktop;\n"));
}

TEST_F(DesktopSync, MimeAppsListBehindASymbolicLinkIsWrittenWhereItPoints) {
    const QString target = m_home.path(QStringLiteral("dotfiles/mimeapps.list"));
    ScratchHome::writeFile(target, "# mine\n[Default Applications]\ntext/plain=editor.desktop;\n");
    // Narrower than the usual rights of a new file, so that a rewrite which loses the mode shows
    // up below.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // QFile::link does not create the folder that the link goes into.
    QDir().mkpath(m_home.configHome());
    ASSERT_TRUE(QFile::link(target, mimeApps()));

    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    // Renaming a new file onto this path would replace the link itself and leave the user's real
    // file outdated.
    EXPECT_TRUE(QFileInfo(mimeApps()).isSymLink());
    // The comment and the line for text/plain stay, the new default goes to the end of the
    // existing group, and the missing group is appended after an empty line.
    EXPECT_EQ(
        ScratchHome::readFile(target),
        "# mine\n[Default Applications]\ntext/plain=editor.desktop;\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"
        "\n[Added Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask drops the file type bits, which st_mode also carries, and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(DesktopSync, FailuresComeBackAsASentenceAndTheNextStartFinishesTheWork) {
    // A file where the entry's folder should be: the entry cannot be written, whoever runs.
    ScratchHome::writeFile(data(QStringLiteral("applications")), "not a folder");
    EXPECT_FALSE(sync(Mode::Open));
    EXPECT_TRUE(m_error.startsWith(QStringLiteral("The file type could not be registered with the desktop: ")))
        << m_error.toStdString();
    // The message has to name the path that is in the way, so that the user can find it.
    EXPECT_TRUE(m_error.contains(data(QStringLiteral("applications")))) << m_error.toStdString();
    // A start that cannot write the entry must not go on to name brenmoor.desktop in the list of
    // applications.
    EXPECT_FALSE(QFile::exists(mimeApps()));
    QFile::remove(data(QStringLiteral("applications")));

    // A mimeapps.list that cannot be read as text is left exactly as found.
    const QByteArray garbage("[Default Applications]\n\xff\xfe\n", 26);
    // The byte 0xff occurs nowhere in valid UTF-8. The explicit length of 26 is 23 for the header
    // line, two for the bad bytes and one for the newline.
    ScratchHome::writeFile(mimeApps(), garbage);
    EXPECT_FALSE(sync(Mode::SetUp));
    EXPECT_TRUE(m_error.contains(QStringLiteral("mimeapps.list"))) << m_error.toStdString();
    // Rewriting a text that was not understood could destroy the user's settings, so failing is
    // the better outcome.
    EXPECT_EQ(ScratchHome::readFile(mimeApps()), garbage);
    QFile::remove(mimeApps());

    // With both obstacles gone, a plain start completes everything without any other repair.
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_EQ(ScratchHome::readFile(data(entry)), optEntry);
    EXPECT_TRUE(QFile::exists(mimeApps()));
}

// Without a cache tool's run the desktop keeps its old view of the type: a tool that fails or
// is not there is named, and the next start runs it again.
TEST_F(DesktopSync, ACacheToolThatFailsOrIsMissingIsNamed) {
    // The first and last cases use the same tool, so every round has to put the working script
    // back.
    const struct {
        const char* tool;
        const char* cache; // removed before the start, so that the tool has to run
        const char* body;  // nullptr: the tool is not installed
        // The end of the message, compared exactly. In the last case printf pads 7 to 300 digits,
        // which gives 299 zeros and the 7. "Skipped" in front makes 307 characters, so those seven
        // letters are what the limit cuts off.
        QString reason;
    } cases[] = {
        {.tool = "update-mime-database",
         .cache = "mime/mime.cache",
         .body = "echo 'mime.cache: Permission denied' >&2\nexit 1\n",
         .reason = "update-mime-database failed with exit code 1: mime.cache: Permission denied."},
        {.tool = "update-desktop-database",
         .cache = "applications/mimeinfo.cache",
         .body = nullptr,
         .reason = "update-desktop-database was not found."},
        {.tool = "gtk-update-icon-cache",
         .cache = "icons/hicolor/icon-theme.cache",
         .body = "exit 255\n",
         .reason = "gtk-update-icon-cache failed with exit code 255."},
        // Of a long output, the last 300 characters: where a tool says why it stopped.
        {.tool = "update-mime-database",
         .cache = "mime/mime.cache",
         .body = "printf 'Skipped%0300d\\n' 7\nexit 3\n",
         .reason = "update-mime-database failed with exit code 3: " + QString(299, u'0') + "7."},
    };
    // Leaves all files and caches in place, so that each round has one reason for a tool to run:
    // the cache it removes.
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const QString tool = bin() + QLatin1Char('/') + QLatin1String(c.tool);
        // Read before the tool is removed, to be put back at the end of the round.
        const QByteArray working = ScratchHome::readFile(tool);
        QFile::remove(tool);
        if (c.body != nullptr) {
            standIn(QLatin1String(c.tool), c.body);
        }
        // While the cache exists an unchanged start runs no tool, and the broken one would go
        // unnoticed.
        QFile::remove(data(QLatin1String(c.cache)));

        EXPECT_FALSE(sync(Mode::SetUp));
        EXPECT_EQ(m_error, QStringLiteral("The file type could not be registered with the desktop: ") + c.reason);
        // Cuts off the interpreter line, since standIn() writes it again.
        standIn(QLatin1String(c.tool), working.mid(working.indexOf('\n') + 1));
        ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
        // The failing bodies leave no cache behind, so its return proves that the repaired tool
        // ran in the second start.
        EXPECT_TRUE(QFile::exists(data(QLatin1String(c.cache))));
    }
}

// Which system entry makes the program an installed one: the first the desktop finds, and
// only when its bytes are what a start of this program writes.
struct InstalledEntryCase {
    const char* name;
    // The folder is "first" or "second", searched in that order whatever the order here.
    std::vector<std::pair<const char*, QByteArray>> entries; // system folder -> entry
    // False when the system entry counts as this program's own, and the home must then stay
    // without desktop files.
    bool copyInTheHome;
};

void PrintTo(const InstalledEntryCase& c, std::ostream* os) {
    *os << c.name;
}

class InstalledEntry : public DesktopSync, public ::testing::WithParamInterface<InstalledEntryCase> {};

TEST_P(InstalledEntry, DecidesWhetherTheHomeGetsACopy) {
    for (const auto& [folder, text] : GetParam().entries) {
        // Nothing but the entry is put into the system folder, neither package nor icons, so the
        // entry alone decides.
        ScratchHome::writeFile(system() + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') + entry, text);
    }
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    EXPECT_EQ(desktopFiles(m_home.dataHome()), GetParam().copyInTheHome ? everyFile() : QStringList());
    // Checked for both outcomes: an installed program still has to become the user's default,
    // although no files are copied.
    EXPECT_TRUE(ScratchHome::readFile(mimeApps())
                    .startsWith("[Default Applications]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"));
}

// Differs from optEntry just in the program's folder. It has to stand below optEntry, since
// constants in one file are initialised from top to bottom.
const QByteArray usrEntry = QByteArray(optEntry).replace("/opt/brenmoor/bin/", "/usr/bin/");

// OfThisProgram finds its entry in the second folder because the first has none.
// HiddenBehindAnEarlierFolder has the same matching entry there, but one for /usr/bin comes before
// it, and a desktop would start that program. One extra line is enough for the administrator's
// entry not to match.
INSTANTIATE_TEST_SUITE_P(
    Entries, InstalledEntry,
    ::testing::Values(
        InstalledEntryCase{.name = "OfThisProgram", .entries = {{"second", optEntry}}, .copyInTheHome = false},
        InstalledEntryCase{.name = "OfAnotherProgram", .entries = {{"first", usrEntry}}, .copyInTheHome = true},
        InstalledEntryCase{.name = "EditedByTheAdministrator",
                           .entries = {{"first", optEntry + "NoDisplay=true\n"}},
                           .copyInTheHome = true},
        InstalledEntryCase{.name = "HiddenBehindAnEarlierFolder",
                           .entries = {{"first", usrEntry}, {"second", optEntry}},
                           .copyInTheHome = true},
        InstalledEntryCase{.name = "None", .entries = {}, .copyInTheHome = true}),
    [](const ::testing::TestParamInfo<InstalledEntryCase>& param) { return std::string(param.param.name); });

TEST_F(DesktopSync, InstalledProgramRemovesTheCopiesAStartWroteAndKeepsTheUsersFiles) {
    // A start from a build tree leaves its copies in the home; the user then edits the
    // entry's copy and puts a picture of their own in place of one icon.
    m_exe = QStringLiteral("/home/ann/brenmoor/build/src/app/brenmoor");
    // No system entry exists yet, so this start writes the full set of copies, with the build
    // tree's program in the entry.
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    const QString ownIcon = QStringLiteral("icons/hicolor/16x16/apps/brenmoor.png");
    // Same path as a copy that the start wrote but other bytes, which is how the user's file can
    // be told apart.
    ScratchHome::writeFile(data(ownIcon), "my own picture");

    // The package's files for /opt/brenmoor/bin/brenmoor, and its set-up run.
    ScratchHome::writeFile(system() + QStringLiteral("/second/") + entry, optEntry);
    m_exe = QStringLiteral("/opt/brenmoor/bin/brenmoor");
    QFile::remove(toolLog());
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    // The entry's copy names the build tree's program, so it differs from what the present start
    // would write, and it is removed all the same. Comparing it with the current entry's bytes
    // would not be enough to recognise it.
    EXPECT_EQ(desktopFiles(m_home.dataHome()), QStringList{ownIcon});
    EXPECT_TRUE(ScratchHome::readFile(mimeApps())
                    .contains("[Default Applications]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"));
    // The caches in the home forget the copies.
    EXPECT_EQ(ScratchHome::readFile(toolLog()), toolRun(QStringLiteral("mime")) +
                                                    toolRun(QStringLiteral("applications")) +
                                                    toolRun(QStringLiteral("icons/hicolor")));

    // An entry the user changed is theirs, and stays.
    const QByteArray edited = QByteArray(optEntry).replace("Name=Brenmoor", "Name=My Brenmoor");
    // The name is fixed text in the entry, not a value that depends on the program, so this cannot
    // be the result of a start.
    ScratchHome::writeFile(data(entry), edited);
    const TreeStamp before = stampTree(m_home.root());
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    // Covers the caches and the tool log too: a file that is kept gives no reason to run a tool.
    EXPECT_EQ(stampTree(m_home.root()), before);
}

} // namespace
