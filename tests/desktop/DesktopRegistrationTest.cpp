// The desktop side of the file-type registration: what a sync writes, that an unchanged
// desktop is left alone, that a failure leaves the next start to finish the work, and that
// a program installed for the system keeps no copy of its desktop files in the home.

#include "desktop/DesktopRegistration.h"
#include "MemoryRegistryStore.h"
#include "ScratchHome.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QUrl>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sys/stat.h>
#include <tuple>
#include <vector>

using namespace brenmoor::registry;
using brenmoor::test::MemoryRegistryStore;

using brenmoor::desktop::DesktopRegistration;
using Mode = DesktopRegistration::Mode;

namespace {

QByteArray pngOfSize(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every file and folder under a tree with what a write would change about it.
using TreeStamp = std::map<QString, std::tuple<long long, long long, unsigned long long, long long>>;
TreeStamp stampTree(const QString& root) {
    TreeStamp out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        out[path] = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ino, st.st_size};
    }
    return out;
}

class DesktopSync : public ::testing::Test {
protected:
    void SetUp() override {
        // No system MIME database: the type of our own is used unless a test says otherwise.
        m_home.setEnv("XDG_DATA_DIRS", QFile::encodeName(m_home.path(QStringLiteral("system"))));
        QDir().mkpath(m_home.path(QStringLiteral("system")));
        // Stand-ins for the cache tools that record each run.
        const QString bin = m_home.path(QStringLiteral("bin"));
        for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
            const QString script = bin + QLatin1Char('/') + QLatin1String(tool);
            ScratchHome::writeFile(script, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" +
                                               QFile::encodeName(toolLog()) + "'\n");
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_home.setEnv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        m_store.registerType(QStringLiteral(".gdb"), QStringLiteral("InterBase Database File"),
                             QStringLiteral("InterBase Database"), m_exe);
    }

    bool sync(Mode mode) {
        const brenmoor::core::Result<> synced = DesktopRegistration::Sync(m_store, mode, m_exe, &pngOfSize);
        m_error = synced ? QString() : synced.error().message();
        return synced.ok();
    }
    QString toolLog() const { return m_home.path(QStringLiteral("tools.log")); }
    QString data(const QString& rel) const { return m_home.dataHome() + QLatin1Char('/') + rel; }
    QString mimeApps() const { return m_home.configHome() + QStringLiteral("/mimeapps.list"); }

    ScratchHome m_home;
    MemoryRegistryStore m_store;
    QString m_exe = QStringLiteral("/opt/brenmoor/bin/brenmoor");
    QString m_error;
};

TEST_F(DesktopSync, FirstRunWritesTheDesktopFilesAndRunsTheCacheTools) {
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();

    const QByteArray package = ScratchHome::readFile(data(QStringLiteral("mime/packages/brenmoor.xml")));
    EXPECT_TRUE(package.contains("<mime-type type=\"application/x-brenmoor-gdb\">")) << package.constData();
    EXPECT_TRUE(package.contains("<comment>InterBase Database</comment>"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.gdb\"/>"));
    EXPECT_TRUE(package.contains("<icon name=\"application-x-brenmoor-gdb\"/>"));

    const QByteArray entry = ScratchHome::readFile(data(QStringLiteral("applications/brenmoor.desktop")));
    EXPECT_TRUE(entry.contains("\nExec=/opt/brenmoor/bin/brenmoor %f\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-brenmoor-gdb;\n"));
    EXPECT_TRUE(entry.contains("\nIcon=brenmoor\n"));

    for (const int size : {16, 32, 48, 256}) {
        const QString dir = data(QStringLiteral("icons/hicolor/%1x%1/").arg(size));
        EXPECT_EQ(ScratchHome::readFile(dir + QStringLiteral("apps/brenmoor.png")), pngOfSize(size)) << size;
        EXPECT_EQ(ScratchHome::readFile(dir + QStringLiteral("mimetypes/application-x-brenmoor-gdb.png")),
                  pngOfSize(size))
            << size;
    }
    EXPECT_EQ(ScratchHome::readFile(mimeApps()),
              "[Default Applications]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"
              "\n[Added Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n");
    EXPECT_EQ(ScratchHome::readFile(toolLog()),
              "update-mime-database " + QFile::encodeName(data(QStringLiteral("mime"))) +
                  "\nupdate-desktop-database -q " + QFile::encodeName(data(QStringLiteral("applications"))) + "\n");
}

TEST_F(DesktopSync, UnchangedStartWritesNothingAndRunsNothing) {
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    const QByteArray log = ScratchHome::readFile(toolLog());
    const TreeStamp before = stampTree(m_home.root());
    for (const Mode mode : {Mode::Open, Mode::SetUp}) {
        ASSERT_TRUE(sync(mode)) << m_error.toStdString();
        EXPECT_EQ(stampTree(m_home.root()), before);
        EXPECT_EQ(ScratchHome::readFile(toolLog()), log);
    }

    // Started from another place: the entry follows the program, the caches are rebuilt.
    m_exe = QStringLiteral("/home/ann/brenmoor-2/brenmoor");
    m_store.registerType(QStringLiteral(".gdb"), QStringLiteral("InterBase Database File"),
                         QStringLiteral("InterBase Database"), m_exe);
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_TRUE(ScratchHome::readFile(data(QStringLiteral("applications/brenmoor.desktop")))
                    .contains("\nExec=/home/ann/brenmoor-2/brenmoor %f\n"));
    EXPECT_TRUE(ScratchHome::readFile(toolLog()).contains("update-desktop-database"));
    EXPECT_NE(ScratchHome::readFile(toolLog()), log);
}

TEST_F(DesktopSync, SetUpRunReclaimsTheDefaultEvenWhenNothingElseChanged) {
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    ScratchHome::writeFile(mimeApps(), "[Default Applications]\napplication/x-brenmoor-gdb=other.desktop;\n");
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_EQ(ScratchHome::readFile(mimeApps()), "[Default Applications]\napplication/x-brenmoor-gdb=other.desktop;\n");
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    EXPECT_TRUE(
        ScratchHome::readFile(mimeApps())
            .startsWith("[Default Applications]\napplication/x-brenmoor-gdb=brenmoor.desktop;other.desktop;\n"));
}

TEST_F(DesktopSync, MimeAppsListBehindASymbolicLinkIsWrittenWhereItPoints) {
    const QString target = m_home.path(QStringLiteral("dotfiles/mimeapps.list"));
    ScratchHome::writeFile(target, "# mine\n[Default Applications]\ntext/plain=editor.desktop;\n");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(m_home.configHome());
    ASSERT_TRUE(QFile::link(target, mimeApps()));

    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    EXPECT_TRUE(QFileInfo(mimeApps()).isSymLink());
    EXPECT_EQ(
        ScratchHome::readFile(target),
        "# mine\n[Default Applications]\ntext/plain=editor.desktop;\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"
        "\n[Added Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(DesktopSync, FailuresComeBackAsASentenceAndAreRetriedNextStart) {
    // A desktop entry that cannot be written: a file stands where its folder should be.
    ScratchHome::writeFile(data(QStringLiteral("applications")), "not a folder\n");
    EXPECT_FALSE(sync(Mode::Open));
    EXPECT_TRUE(m_error.contains(data(QStringLiteral("applications")))) << m_error.toStdString();
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("brenmoor/desktop-sync"))));
    QFile::remove(data(QStringLiteral("applications")));

    // A mimeapps.list that cannot be read as text is left exactly as found.
    const QByteArray garbage("[Default Applications]\n\xff\xfe\n", 26);
    ScratchHome::writeFile(mimeApps(), garbage);
    EXPECT_FALSE(sync(Mode::SetUp));
    EXPECT_TRUE(m_error.startsWith(QStringLiteral("The file type could not be registered with the desktop: ")))
        << m_error.toStdString();
    EXPECT_TRUE(m_error.contains(QStringLiteral("mimeapps.list"))) << m_error.toStdString();
    EXPECT_EQ(ScratchHome::readFile(mimeApps()), garbage);
    QFile::remove(mimeApps());

    // Nothing was recorded as done, so the next start finishes the work.
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_TRUE(QFile::exists(data(QStringLiteral("applications/brenmoor.desktop"))));
    EXPECT_TRUE(QFile::exists(mimeApps()));
}

TEST_F(DesktopSync, TypeTheSystemKnowsForTheGlobIsUsedInsteadOfOurOwn) {
    ScratchHome::writeFile(m_home.path(QStringLiteral("system/mime/globs2")),
                           "# comment\n50:application/x-other:*.gdbm\n50:application/x-interbase:*.GDB\n");
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_TRUE(ScratchHome::readFile(data(QStringLiteral("applications/brenmoor.desktop")))
                    .contains("\nMimeType=application/x-interbase;\n"));
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("mime/packages/brenmoor.xml"))));
    EXPECT_EQ(ScratchHome::readFile(mimeApps()), "[Added Associations]\napplication/x-interbase=brenmoor.desktop;\n");
}

TEST_F(DesktopSync, TypeOfAnotherProgramGetsAHiddenEntryOfItsOwn) {
    m_store.registerType(QStringLiteral(".abc"), QStringLiteral("Abc File"), QStringLiteral("Abc data"),
                         QStringLiteral("/usr/bin/abc viewer"));
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    const QByteArray other = ScratchHome::readFile(data(QStringLiteral("applications/brenmoor-abc-file.desktop")));
    EXPECT_TRUE(other.contains("\nName=Abc data\n")) << other.constData();
    EXPECT_TRUE(other.contains("\nExec=\"/usr/bin/abc viewer\" %f\n"));
    EXPECT_TRUE(other.contains("\nNoDisplay=true\n"));
    EXPECT_TRUE(other.contains("\nMimeType=application/x-brenmoor-abc;\n"));
    EXPECT_FALSE(other.contains("Icon="));
    EXPECT_TRUE(ScratchHome::readFile(data(QStringLiteral("applications/brenmoor.desktop")))
                    .contains("\nMimeType=application/x-brenmoor-gdb;\n"));
    EXPECT_TRUE(ScratchHome::readFile(data(QStringLiteral("mime/packages/brenmoor.xml")))
                    .contains("<glob pattern=\"*.abc\"/>"));
}

TEST_F(DesktopSync, TypeNoLongerRegisteredHasItsFilesRemoved) {
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    ASSERT_TRUE(m_store
                    .writeString(HKEY_CLASSES_ROOT, QStringLiteral("InterBase Database File\\Shell\\Open\\Command"),
                                 QString(), QString())
                    .ok());
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("applications/brenmoor.desktop"))));
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("mime/packages/brenmoor.xml"))));
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("icons/hicolor/16x16/apps/brenmoor.png"))));
}

// The record of the last sync names the files to remove when a type goes; a record that
// names anything outside the folders a sync writes must not cost the user that file.
TEST_F(DesktopSync, RecordNamingOtherFilesRemovesNone) {
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    const QString record = data(QStringLiteral("brenmoor/desktop-sync"));
    const QString precious = m_home.path(QStringLiteral("home/thesis.txt"));
    const QString sneaky = data(QStringLiteral("applications/../thesis.txt"));
    ScratchHome::writeFile(precious, "work");
    ScratchHome::writeFile(data(QStringLiteral("thesis.txt")), "work");
    QByteArray text = ScratchHome::readFile(record);
    text += "file " + QUrl::toPercentEncoding(precious, "/") + "\n";
    text += "file " + QUrl::toPercentEncoding(sneaky, "/") + "\n";
    ScratchHome::writeFile(record, text.replace("fingerprint ", "fingerprint x"));
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_TRUE(QFile::exists(data(QStringLiteral("thesis.txt"))));
}

// The desktop files under a data folder, relative to it.
QStringList desktopFiles(const QString& dataDir) {
    QStringList out;
    for (const char* folder : {"applications", "mime/packages", "icons"}) {
        QDirIterator it(dataDir + QLatin1Char('/') + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            out << it.next().mid(dataDir.size() + 1);
        }
    }
    out.sort();
    return out;
}

TEST_F(DesktopSync, InstalledProgramTakesBackTheCopiesInTheHomeAndStillTakesTheDefault) {
    // A run from a build tree leaves its copies in the home.
    m_exe = QStringLiteral("/home/ann/brenmoor/build/src/app/brenmoor");
    m_store.registerType(QStringLiteral(".gdb"), QStringLiteral("InterBase Database File"),
                         QStringLiteral("InterBase Database"), m_exe);
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    const QStringList copies = desktopFiles(m_home.dataHome());
    ASSERT_TRUE(copies.contains(QStringLiteral("applications/brenmoor.desktop"))) << copies.join(u' ').toStdString();
    ASSERT_TRUE(copies.contains(QStringLiteral("mime/packages/brenmoor.xml")));

    // A package installs the same files for the system, its entry starting the installed
    // program, whose set-up run follows.
    const QString system = m_home.path(QStringLiteral("system"));
    for (const QString& file : copies) {
        ScratchHome::writeFile(system + QLatin1Char('/') + file, ScratchHome::readFile(data(file)));
    }
    m_exe = QStringLiteral("/usr/bin/brenmoor");
    ScratchHome::writeFile(system + QStringLiteral("/applications/brenmoor.desktop"),
                           "[Desktop Entry]\nType=Application\nName=Brenmoor\nExec=/usr/bin/brenmoor %f\n"
                           "MimeType=application/x-brenmoor-gdb;\n");
    m_store.registerType(QStringLiteral(".gdb"), QStringLiteral("InterBase Database File"),
                         QStringLiteral("InterBase Database"), m_exe);
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();

    EXPECT_EQ(desktopFiles(m_home.dataHome()), QStringList());
    EXPECT_FALSE(ScratchHome::readFile(data(QStringLiteral("brenmoor/desktop-sync"))).contains("\nfile "));
    EXPECT_TRUE(ScratchHome::readFile(mimeApps())
                    .contains("[Default Applications]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"))
        << ScratchHome::readFile(mimeApps()).constData();
    // The caches in the home forget the copies.
    EXPECT_TRUE(ScratchHome::readFile(toolLog()).endsWith(
        "update-mime-database " + QFile::encodeName(data(QStringLiteral("mime"))) + "\nupdate-desktop-database -q " +
        QFile::encodeName(data(QStringLiteral("applications"))) + "\n"))
        << ScratchHome::readFile(toolLog()).constData();

    // The next start finds nothing to do.
    const TreeStamp before = stampTree(m_home.root());
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    EXPECT_EQ(stampTree(m_home.root()), before);
}

// Which system entry counts: the first the desktop finds, and only when it starts this program.
struct InstalledEntryCase {
    const char* name;
    std::vector<std::pair<const char*, QByteArray>> entries; // system folder -> Exec line
    bool copyInTheHome;
};

void PrintTo(const InstalledEntryCase& c, std::ostream* os) {
    *os << c.name;
}

class InstalledEntry : public DesktopSync, public ::testing::WithParamInterface<InstalledEntryCase> {};

TEST_P(InstalledEntry, DecidesWhetherTheHomeGetsACopy) {
    const QString system = m_home.path(QStringLiteral("system"));
    m_home.setEnv("XDG_DATA_DIRS",
                  QFile::encodeName(system + QStringLiteral("/first:") + system + QStringLiteral("/second")));
    for (const auto& [folder, exec] : GetParam().entries) {
        ScratchHome::writeFile(system + QLatin1Char('/') + QLatin1String(folder) +
                                   QStringLiteral("/applications/brenmoor.desktop"),
                               "[Desktop Entry]\nType=Application\nName=Brenmoor\n" + exec + "\n");
    }
    ASSERT_TRUE(sync(Mode::SetUp)) << m_error.toStdString();
    EXPECT_EQ(QFile::exists(data(QStringLiteral("applications/brenmoor.desktop"))), GetParam().copyInTheHome);
    EXPECT_TRUE(ScratchHome::readFile(mimeApps()).contains("application/x-brenmoor-gdb=brenmoor.desktop;"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, InstalledEntry,
    ::testing::Values(InstalledEntryCase{.name = "StartsThisProgram",
                                         .entries = {{"second", "Exec=/opt/brenmoor/bin/brenmoor %f"}},
                                         .copyInTheHome = false},
                      InstalledEntryCase{.name = "StartsThisProgramInQuotes",
                                         .entries = {{"first", "Exec=\"/opt/brenmoor/bin/brenmoor\" %f"}},
                                         .copyInTheHome = false},
                      InstalledEntryCase{.name = "StartsAnotherProgram",
                                         .entries = {{"first", "Exec=/usr/bin/brenmoor %f"}},
                                         .copyInTheHome = true},
                      InstalledEntryCase{.name = "NamesThisProgramOnlyAsAnArgument",
                                         .entries = {{"first", "Exec=/usr/bin/env /opt/brenmoor/bin/brenmoor %f"}},
                                         .copyInTheHome = true},
                      InstalledEntryCase{.name = "HiddenBehindAnEarlierFolder",
                                         .entries = {{"first", "Exec=/usr/bin/brenmoor %f"},
                                                     {"second", "Exec=/opt/brenmoor/bin/brenmoor %f"}},
                                         .copyInTheHome = true},
                      InstalledEntryCase{.name = "None", .entries = {}, .copyInTheHome = true}),
    [](const ::testing::TestParamInfo<InstalledEntryCase>& param) { return std::string(param.param.name); });

TEST_F(DesktopSync, UnreadableStoreLeavesTheDesktopAsItIs) {
    ASSERT_TRUE(sync(Mode::Open)) << m_error.toStdString();
    const TreeStamp before = stampTree(m_home.root());
    m_store.breakReading(QStringLiteral("registry.reg, line 3: a value outside a key"));
    EXPECT_FALSE(sync(Mode::Open));
    EXPECT_TRUE(m_error.contains(QStringLiteral("registry.reg, line 3"))) << m_error.toStdString();
    EXPECT_EQ(stampTree(m_home.root()), before);
}

} // namespace
