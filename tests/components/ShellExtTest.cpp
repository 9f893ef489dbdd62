// TShellExt: the property rules and the registry tree RegisterExtension leaves in the store
// file, read back from the file itself.

#include "components/ShellExt.h"
#include "app/ShellExtSettings.h"
#include "core/ExecutablePath.h"
#include "registry/RegFileStore.h"

#include "FailingFileOps.h"
#include "FileIdentity.h"
#include "ScratchHome.h"
#include "StoredValue.h"

#include <QFileInfo>
#include <QMetaProperty>
#include <QPixmap>
#include <QtTest>

#include <cerrno>
#include <memory>

using namespace brenmoor::registry;
using namespace brenmoor::components;

using brenmoor::test::FailingFileOps;
using brenmoor::test::storedKeys;
using brenmoor::test::storedValue;

namespace {

// The window's settings, pointed at a given program instead of the test itself.
void setUpAsMainWindow(TShellExt& ext, const QString& program) {
    brenmoor::app::setUpShellExt(ext);
    // OpenWithMe has to be turned off first, because SetOpenWith is ignored while it is true and
    // the component would keep the test's own path. With the given program in place, the expected
    // registry texts can be written out as constants.
    ext.SetOpenWithMe(false);
    ext.SetOpenWith(program);
}

} // namespace

// Each test drives a TShellExt over a store file in a scratch home of its own and then checks the
// file, either as raw bytes or through a second RegFileStore. A check through m_store alone could
// pass on values that never reached the disk.
class ShellExtTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_store, so that even without cleanup() the store would be destroyed before
    // the home that holds its file.
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<RegFileStore> m_store;
    // Path of the store file in the current scratch home. The file itself does not exist until a
    // test writes it or a registration succeeds in writing, which some tests rely on when they
    // check that nothing was created.
    QString m_file;

    QByteArray fileBytes() const { return ScratchHome::readFile(m_file); }
    // Reads the unnamed value of a key, the one the file writes as "@=". The key is given relative
    // to HKEY_CLASSES_ROOT, for example ".gdb".
    QString defaultValue(const QString& key) const {
        RegFileStore fresh(m_file); // what the file says, not what a copy in memory says
        return storedValue(fresh, HKEY_CLASSES_ROOT, key);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // what another one registered.
    void init() {
        m_home = std::make_unique<ScratchHome>();
        m_file = m_home->registryPath();
        m_store = std::make_unique<RegFileStore>(m_file);
    }

    // Runs after a failed test too. The store goes first, while the folder its file lies in still
    // exists.
    void cleanup() {
        m_store.reset();
        m_home.reset();
    }

    // The order of declaration is part of the contract: OpenWith has to come before OpenWithMe, so
    // that values applied in this order end with OpenWithMe deciding the program.
    void propertiesAreDeclaredInStoredOrder() {
        const QMetaObject& meta = TShellExt::staticMetaObject;
        QStringList names;
        // Starting at propertyOffset() leaves out the properties inherited from the base classes,
        // such as QObject's objectName.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            names << QString::fromLatin1(meta.property(i).name());
        }
        QCOMPARE(names, (QStringList{"Icon", "IconIndex", "ExtDescription", "FileDescription", "Extension", "OpenWith",
                                     "OpenWithMe", "ParamString"}));
    }

    // A new component already says OpenWithMe is true, yet OpenWith still holds the placeholder
    // "[Self]": the program's path is filled in by the assignment of OpenWithMe, not by the
    // constructor.
    void freshComponentHoldsSelfUntilOpenWithMeIsAssigned() {
        QObject owner;
        // Not deleted here: the owner deletes it as its child when the test returns.
        auto* ext = new TShellExt(*m_store, &owner);
        QCOMPARE(ext->parent(), &owner);
        QVERIFY(ext->Icon().isNull());
        QCOMPARE(ext->IconIndex(), 0);
        QCOMPARE(ext->Extension(), QString());
        QCOMPARE(ext->OpenWith(), QStringLiteral("[Self]"));
        QCOMPARE(ext->OpenWithMe(), true);
        QCOMPARE(ext->ParamString(), QString());
    }

    // The stored values contain "[Self]", never a path. At run time the later assignment of
    // OpenWithMe turns it into the path of the running program; while designing it stays "[Self]",
    // so that a path of one machine does not end up in the description.
    void loadingStoredValuesPutsTheProgramPathIntoOpenWith() {
        for (const bool designing : {false, true}) {
            TShellExt ext(*m_store);
            ext.setDesigning(designing);
            // The order in which a stored description applies them.
            const struct {
                const char* name;
                QVariant value;
            } stored[] = {
                {.name = "IconIndex", .value = 0},
                {.name = "ExtDescription", .value = QStringLiteral("InterBase Database File")},
                {.name = "FileDescription", .value = QStringLiteral("InterBase Database")},
                {.name = "Extension", .value = QStringLiteral(".gdb")},
                {.name = "OpenWith", .value = QStringLiteral("[Self]")},
                {.name = "OpenWithMe", .value = true},
                {.name = "ParamString", .value = QStringLiteral("%1")},
            };
            for (const auto& property : stored) {
                // setProperty returns false for a name that is not declared or a value that cannot
                // be converted, so a renamed property fails here and does not silently become a
                // dynamic one.
                QVERIFY(ext.setProperty(property.name, property.value));
            }
            const QString expected = designing ? QStringLiteral("[Self]") : brenmoor::core::executablepath::current();
            QCOMPARE(ext.OpenWith(), expected);
            QCOMPARE(ext.property("OpenWith").toString(), expected);
        }
        // The comparisons above take their expected path from the same function the component is
        // meant to follow, so they would pass on a wrong path. This checks that it names a program
        // that can be run.
        QVERIFY(QFileInfo(brenmoor::core::executablepath::current()).isExecutable());
    }

    void openWithFollowsOpenWithMe() {
        const QString me = brenmoor::core::executablepath::current();
        TShellExt ext(*m_store);
        ext.SetOpenWithMe(true);
        QCOMPARE(ext.OpenWith(), me);
        ext.SetOpenWith(QStringLiteral("/other/tool")); // ignored while OpenWithMe is true
        QCOMPARE(ext.OpenWith(), me);
        ext.SetOpenWithMe(false); // keeps the text
        QCOMPARE(ext.OpenWith(), me);
        ext.SetOpenWith(QStringLiteral("/other/tool"));
        QCOMPARE(ext.OpenWith(), QStringLiteral("/other/tool"));
        ext.SetOpenWithMe(true); // replaces it again, also when already true
        QCOMPARE(ext.OpenWith(), me);
        // Design mode matters at the assignment: setting OpenWithMe to true again now writes the
        // placeholder where it wrote the path before.
        ext.setDesigning(true);
        ext.SetOpenWithMe(true);
        QCOMPARE(ext.OpenWith(), QStringLiteral("[Self]"));
    }

    // SetIcon takes a pointer but copies the icon. The component keeps one QIcon object for its
    // whole life, so a reference from Icon() stays valid while its content changes.
    void iconIsCopiedAndNeverGivenUp() {
        TShellExt ext(*m_store);
        QPixmap red(16, 16);
        red.fill(Qt::red);
        QIcon mine(red);
        ext.SetIcon(&mine);
        QCOMPARE(ext.Icon().pixmap(16).toImage(), red.toImage());

        QPixmap blue(32, 32);
        blue.fill(Qt::blue);
        mine.addPixmap(blue); // the caller's object stays the caller's
        // Still the 16 pixel image alone: the 32 pixel one went into the caller's icon after the
        // copy was made.
        QCOMPARE(ext.Icon().availableSizes().size(), 1);

        // The address is kept to show below that neither a new icon nor nullptr replaces the
        // object, only what it holds.
        const QIcon* own = &ext.Icon();
        ext.SetIcon(own); // its own object: nothing happens
        QCOMPARE(&ext.Icon(), own);
        QCOMPARE(ext.Icon().pixmap(16).toImage(), red.toImage());
        // The property route copies as well, and by now the caller's icon holds both sizes, 16 and
        // 32, hence the count of 2.
        QVERIFY(ext.setProperty("Icon", QVariant::fromValue(mine)));
        QCOMPARE(ext.Icon().availableSizes().size(), 2);
        ext.SetIcon(nullptr);
        QVERIFY(ext.Icon().isNull());
        QCOMPARE(&ext.Icon(), own);
    }

    void registersTheFileTypeTree() {
        TShellExt ext(*m_store);
        setUpAsMainWindow(ext, QStringLiteral("C:\\Apps\\tool.exe"));
        QVERIFY(ext.RegisterExtension());
        // Comparing the whole file fixes the order of the keys, the blank line after each, and
        // that Shell and Shell\Open exist without a value of their own. Backslashes and quotes are
        // doubled or escaped here because the file format does so.
        QCOMPARE(fileBytes(), QByteArray("REGEDIT4\n\n"
                                         "[HKEY_CLASSES_ROOT\\.gdb]\n"
                                         "@=\"InterBase Database File\"\n\n"
                                         "[HKEY_CLASSES_ROOT\\InterBase Database File]\n"
                                         "@=\"InterBase Database\"\n\n"
                                         "[HKEY_CLASSES_ROOT\\InterBase Database File\\DefaultIcon]\n"
                                         "@=\"C:\\\\Apps\\\\tool.exe,0\"\n\n"
                                         "[HKEY_CLASSES_ROOT\\InterBase Database File\\Shell]\n\n"
                                         "[HKEY_CLASSES_ROOT\\InterBase Database File\\Shell\\Open]\n\n"
                                         "[HKEY_CLASSES_ROOT\\InterBase Database File\\Shell\\Open\\Command]\n"
                                         "@=\"\\\"C:\\\\Apps\\\\tool.exe\\\" \\\"%1\\\"\"\n\n"));
        // Read back, the escapes are gone: the command is the plain text "C:\Apps\tool.exe" "%1",
        // with both parts in quotes.
        QCOMPARE(defaultValue(QStringLiteral("InterBase Database File\\Shell\\Open\\Command")),
                 QStringLiteral("\"C:\\Apps\\tool.exe\" \"%1\""));
    }

    // The icon text is the program, a comma and the index; the command is the program and the
    // parameters, each put between quotes with nothing inside changed. So the parameters %1" /x
    // "%2 close and reopen the quotes themselves and give "%1" /x "%2", and empty parameters still
    // leave a pair of quotes.
    void valuesTakeTheTextsUnchanged_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("iconIndex");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("command");
        QTest::newRow("blanks in the path") << "C:\\Program Files\\Tools\\tool.exe" << 0 << "%1"
                                            << "C:\\Program Files\\Tools\\tool.exe,0"
                                            << "\"C:\\Program Files\\Tools\\tool.exe\" \"%1\"";
        QTest::newRow("icon index -1") << "/opt/brenmoor/bin/brenmoor" << -1 << "%1"
                                       << "/opt/brenmoor/bin/brenmoor,-1"
                                       << "\"/opt/brenmoor/bin/brenmoor\" \"%1\"";
        QTest::newRow("nothing escaped") << "[Self]" << 12 << "%1\" /x \"%2"
                                         << "[Self],12"
                                         << "\"[Self]\" \"%1\" /x \"%2\"";
        QTest::newRow("empty parameters") << "/usr/bin/t" << 0 << ""
                                          << "/usr/bin/t,0"
                                          << "\"/usr/bin/t\" \"\"";
    }

    void valuesTakeTheTextsUnchanged() {
        QFETCH(QString, program);
        QFETCH(int, iconIndex);
        QFETCH(QString, params);
        TShellExt ext(*m_store);
        setUpAsMainWindow(ext, program);
        // These replace what the window's settings put in, so they must follow setUpAsMainWindow.
        ext.SetIconIndex(iconIndex);
        ext.SetParamString(params);
        QVERIFY(ext.RegisterExtension());
        QTEST(defaultValue(QStringLiteral("InterBase Database File\\DefaultIcon")), "icon");
        QTEST(defaultValue(QStringLiteral("InterBase Database File\\Shell\\Open\\Command")), "command");
        QCOMPARE(defaultValue(QStringLiteral(".gdb")), QStringLiteral("InterBase Database File"));
    }

    void aSecondRegistrationWritesNothingNew() {
        TShellExt ext(*m_store);
        setUpAsMainWindow(ext, QStringLiteral("/opt/brenmoor/brenmoor"));
        QVERIFY(ext.RegisterExtension());
        const QByteArray first = fileBytes();
        // Equal bytes could also come from a file rewritten with the same content; the identity
        // tells the two apart.
        const FileIdentity before = FileIdentity::of(m_file);

        QVERIFY(ext.RegisterExtension());
        RegFileStore fresh(m_file); // as a new start would
        TShellExt next(fresh);
        setUpAsMainWindow(next, QStringLiteral("/opt/brenmoor/brenmoor"));
        QVERIFY(next.RegisterExtension());
        QCOMPARE(fileBytes(), first);
        QVERIFY(FileIdentity::of(m_file) == before); // the file was not replaced
    }

    void foreignValuesAndSubkeysSurvive() {
        // The file appears after init() made m_store, so the store has to pick it up when it is
        // used. The file-type key is spelled in lower case in one place, since key names are
        // matched without regard to case.
        ScratchHome::writeFile(m_file,
                               "REGEDIT4\n\n"
                               "[HKEY_CLASSES_ROOT\\.gdb]\n@=\"Old Type\"\n\"Content Type\"=\"application/x-gdb\"\n\n"
                               "[HKEY_CLASSES_ROOT\\.gdb\\OpenWithProgids]\n\"Other.gdb\"=\"\"\n\n"
                               "[HKEY_CLASSES_ROOT\\interbase database file\\shell\\Backup\\Command]\n"
                               "@=\"gbak -b \\\"%1\\\"\"\n\n"
                               "[HKEY_CLASSES_ROOT\\InterBase Database File\\DefaultIcon]\n"
                               "\"Flags\"=dword:00000001\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Other]\n@=\"keep\"\n\n");
        TShellExt ext(*m_store);
        setUpAsMainWindow(ext, QStringLiteral("/opt/b"));
        QVERIFY(ext.RegisterExtension());
        RegFileStore fresh(m_file);
        QCOMPARE(storedValue(fresh, HKEY_CLASSES_ROOT, ".gdb"), QStringLiteral("InterBase Database File"));
        QCOMPARE(storedValue(fresh, HKEY_CLASSES_ROOT, ".gdb", "Content Type"), QStringLiteral("application/x-gdb"));
        QCOMPARE(storedValue(fresh, HKEY_CLASSES_ROOT, ".gdb\\OpenWithProgids", "Other.gdb"), QString(""));
        QCOMPARE(storedValue(fresh, HKEY_CLASSES_ROOT, "InterBase Database File\\Shell\\Backup\\Command"),
                 QStringLiteral("gbak -b \"%1\""));
        QCOMPARE(storedValue(fresh, HKEY_CURRENT_USER, "Software\\Other"), QStringLiteral("keep"));
        // Open was added beside the foreign Backup, in the existing key and not in a second one
        // that differs only in case.
        QCOMPARE(storedKeys(fresh, HKEY_CLASSES_ROOT, "InterBase Database File\\Shell"),
                 (QStringList{"Backup", "Open"}));
        QVERIFY(fileBytes().contains("\"Flags\"=dword:00000001\n"));
        // The spelling found first in the file is kept for the key, although the registration
        // names it in mixed case.
        QVERIFY(fileBytes().contains("[HKEY_CLASSES_ROOT\\interbase database file]\n@=\"InterBase Database\"\n"));
    }

    void aStoreThatMayNotBeWrittenGivesFalseAndWritesNothing() {
        for (const bool fileExists : {false, true}) {
            const QByteArray before = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.gdb]\n@=\"Old\"\n\n";
            if (fileExists) {
                ScratchHome::writeFile(m_file, before);
            }
            // Only the access check is made to fail. The writes themselves would go through, so an
            // untouched file shows that the refusal came before them.
            RegFileStore refused(m_file, FailingFileOps::failing(FailingFileOps::Call::Access, EACCES));
            TShellExt ext(refused);
            setUpAsMainWindow(ext, QStringLiteral("/opt/b"));
            QVERIFY(!ext.RegisterExtension());
            QCOMPARE(QFileInfo::exists(m_file), fileExists);
            if (fileExists) {
                QCOMPARE(fileBytes(), before);
            }
            QVERIFY(ext.lastFailure().has_value());
            QVERIFY(ext.lastFailure()->contains(QStringLiteral("may not be written")));
        }
    }

    void aFailureMidwayKeepsWhatWasWrittenBefore() {
        int renames = 0;
        // The third replacement of the file fails: the file-type key is never created.
        RegFileStore failing(m_file, std::make_shared<FailingFileOps>([&](FailingFileOps::Call call, const QString&) {
                                 // The counter goes up only for a rename, as the comparison before
                                 // it cuts the expression short for other calls.
                                 return call == FailingFileOps::Call::Rename && ++renames == 3 ? EIO : 0;
                             }));
        TShellExt ext(failing);
        setUpAsMainWindow(ext, QStringLiteral("/opt/b"));
        QVERIFY(!ext.RegisterExtension());
        // Two replacements succeeded, which is enough for the .gdb key and its default value.
        // Nothing is rolled back.
        QCOMPARE(fileBytes(), QByteArray("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.gdb]\n@=\"InterBase Database File\"\n\n"));
        QVERIFY(ext.lastFailure().has_value());
        QVERIFY(ext.lastFailure()->contains(QStringLiteral("cannot replace the file")));
        TShellExt next(*m_store); // and the next start completes it
        setUpAsMainWindow(next, QStringLiteral("/opt/b"));
        QVERIFY(next.RegisterExtension());
        QVERIFY(!next.lastFailure().has_value());
        QCOMPARE(defaultValue(QStringLiteral("InterBase Database File\\DefaultIcon")), QStringLiteral("/opt/b,0"));
    }

    // Without an extension there is no key to start from, so the registration stops before its
    // first write and not even a file with the bare header appears.
    void anEmptyExtensionRegistersNothing() {
        TShellExt ext(*m_store);
        setUpAsMainWindow(ext, QStringLiteral("/opt/b"));
        ext.SetExtension(QString());
        QVERIFY(!ext.RegisterExtension());
        QVERIFY(!QFileInfo::exists(m_file));
    }

    void anUnparsableStoreGivesFalseAndStaysAsFound() {
        const QByteArray broken = "REGEDIT4\n[HKEY_CLASSES_ROOT\\.gdb\n";
        ScratchHome::writeFile(m_file, broken);
        TShellExt ext(*m_store);
        setUpAsMainWindow(ext, QStringLiteral("/opt/b"));
        QVERIFY(!ext.RegisterExtension());
        // A file that cannot be parsed must not be replaced by a fresh one, which would lose
        // everything else it holds.
        QCOMPARE(fileBytes(), broken);
        QCOMPARE(ext.lastFailure().value_or(QStringLiteral("<none>")),
                 m_file + QStringLiteral(": line 2: a key line without its closing bracket"));
    }
};

// The icon test uses QPixmap, which needs a GUI application object; this macro creates one before
// the tests run, while QTEST_GUILESS_MAIN would not.
QTEST_MAIN(ShellExtTest)
#include "ShellExtTest.moc"
