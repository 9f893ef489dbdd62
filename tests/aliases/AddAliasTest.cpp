// brenmoor-aliases add against the window it stands in for: the real window and the tool make
// the same entries into two configuration files, which must come out byte for byte the same;
// then every refusal, with its message and exit code, leaving the file as it was.

#include "RecordingDialogs.h"
#include "ScratchHome.h"
#include "app/Unit1.h"
#include "engine/TSession.h"
#include "platform/Dialogs.h"
#include "registry/RegFileStore.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <optional>

#include "AdminRun.h"

using brenmoor::test::RecordingDialogs;
using Events = QVector<RecordingDialogs::Event>;

namespace {

// The first line of a configuration file made from nothing. It must stay above existing, which is
// built from it, since objects in one source file are initialised in the order they are written.
const QByteArray header = "# Brenmoor engine configuration, format 1\n";
// A file with an alias in it already, and a comment the engine keeps.
const QByteArray existing = header + "; kept as it is\n"
                                     "[Sales]\n"
                                     "TYPE=INTRBASE\n"
                                     "SERVER NAME=/srv/sales.gdb\n"
                                     "\n"
                                     "[Αρχείο]\n"
                                     "TYPE=INTRBASE\n";

// Exactly 255 characters, the most the engine takes for one value. The refusals add one character
// to it, a further u for the user or a leading slash for the path, and reach 256.
const QString longest = QString(255, u'u');

} // namespace

// Runs the real window and the tool on separate copies of one starting file and compares the
// bytes, so the window is the reference for the tool's output. Rows come from the functions ending
// in _data, which Qt Test calls before the test of the same name. The last test has no rows and
// goes through a missing, a broken and a default file in turn.
class AddAliasTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each data row, not just each function, so every
    // row gets a ScratchHome of its own.
    void init();
    void cleanup();
    void createsWhatTheWindowCreates_data();
    void createsWhatTheWindowCreates();
    void refusals_data();
    void refusals();
    void createsTheFileAtTheDefaultPlace();

private:
    // The window started on argument, its entries made and "Create Alias" pressed, with a
    // session on config; the boxes it showed.
    Events windowCreates(const QString& config, const QByteArray& argument, const QString& name,
                         const std::optional<QString>& user, const QString& passThru, const QString& qryMode);

    std::unique_ptr<ScratchHome> m_home;
};

void AddAliasTest::init() {
    m_home = std::make_unique<ScratchHome>();
}

void AddAliasTest::cleanup() {
    m_home.reset();
}

// Drives the window through its own widgets and handlers: runs FormCreate, fills in the fields and
// calls btnCreateClick directly. Whatever is not given stays as FormCreate left it, which is how
// the rows check defaults. The caller gets the dialog events back and reads the written alias from
// config.
Events AddAliasTest::windowCreates(const QString& config, const QByteArray& argument, const QString& name,
                                   const std::optional<QString>& user, const QString& passThru,
                                   const QString& qryMode) {
    // Store, session and dialogs are declared before the window, so they are destroyed after it
    // and stay valid for as long as it exists.
    brenmoor::registry::RegFileStore store(m_home->registryPath());
    brenmoor::engine::TSession session(config);
    RecordingDialogs dialogs;
    brenmoor::app::TfMain window({argument}, {store, session, dialogs});
    window.FormCreate();
    dialogs.events.clear(); // only what the creation showed
    window.txtName->setText(name);
    // No user and an empty user differ: without one the field keeps the window's own entry, which
    // ends up as sysdba, while an empty text clears it and the file gets no USER NAME line.
    if (user) {
        window.txtUsername->setText(*user);
    }
    // Empty: the window's own choice at the start.
    if (!passThru.isEmpty()) {
        // findText gives -1 for a text that is not in the list, and index -1 leaves a combo box
        // with nothing chosen, so a row must spell the mode as the window does.
        window.cboPassThru->setCurrentIndex(window.cboPassThru->findText(passThru));
    }
    if (!qryMode.isEmpty()) {
        window.cboQryMode->setCurrentIndex(window.cboQryMode->findText(qryMode));
    }
    window.btnCreateClick();
    return dialogs.events;
}

void AddAliasTest::createsWhatTheWindowCreates_data() {
    QTest::addColumn<QByteArray>("before"); // the file both start from; null: not there
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("database"); // the window's argument, the tool's SERVER-NAME
    QTest::addColumn<std::optional<QString>>("user");
    QTest::addColumn<QString>("passThru"); // the window's item; empty: its default
    QTest::addColumn<QString>("qryMode");
    QTest::addColumn<QStringList>("options"); // what the tool is given for the same
    QTest::addColumn<QByteArray>("expected"); // written out where it shows a rule; else empty

    const std::optional<QString> byDefault;
    // A null QByteArray means that neither side finds a file. The new file holds the header and
    // then the section directly, with no blank line between them.
    QTest::newRow("defaults, no file yet")
        << QByteArray() << "Shop"
        << "/srv/data/shop.gdb" << byDefault << QString() << QString() << QStringList()
        << header + "[Shop]\nTYPE=INTRBASE\nSERVER NAME=/srv/data/shop.gdb\nUSER NAME=sysdba\n"
                    "SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n";
    // Adding to a file with content puts a blank line before the new section and leaves the
    // earlier bytes alone, so the expected text is existing followed by the addition.
    QTest::newRow("every option, into a file with aliases")
        << existing << "Stock"
        << "/srv/stock.gdb" << std::optional<QString>("clerk") << "NOT SHARED"
        << "LOCAL" << QStringList{"--user", "clerk", "--passthru", "NOT SHARED", "--qrymode", "LOCAL"}
        << existing + "\n[Stock]\nTYPE=INTRBASE\nSERVER NAME=/srv/stock.gdb\nUSER NAME=clerk\n"
                      "SQLPASSTHRU MODE=NOT SHARED\nSQLQRYMODE=LOCAL\n";
    // A mode in any letter case is written as the window spells it.
    QTest::newRow("modes in lower case") << existing << "Branch"
                                         << "/srv/b.gdb" << byDefault << "SHARED AUTOCOMMIT"
                                         << "SERVER"
                                         << QStringList{"--passthru=shared autocommit", "--qrymode", "server"}
                                         << QByteArray();
    QTest::newRow("non-ASCII name, path and user")
        << existing << "Müller & Søn Ελλάς"
        << "/srv/δεδομένα/kö ln.gdb" << std::optional<QString>("Jürgen") << QString() << QString()
        << QStringList{"--user", "Jürgen"} << QByteArray();
    // Made whole against the current folder, which both share here.
    QTest::newRow("relative path") << existing << "Local"
                                   << "db/../shop.gdb" << byDefault << QString() << QString() << QStringList()
                                   << QByteArray();
    QTest::newRow("host:path kept") << existing << "Remote"
                                    << "dbhost:/srv/shop.gdb" << byDefault << QString() << QString() << QStringList()
                                    << QByteArray();
    // Written out because the value has to be kept as given, and because this bracketed one is
    // stored in quotes, unlike the plain paths above.
    QTest::newRow("[IPv6]/port:path kept")
        << existing << "Six"
        << "[::1]/3095:srv/shop.gdb" << byDefault << QString() << QString() << QStringList()
        << existing + "\n[Six]\nTYPE=INTRBASE\nSERVER NAME=\"[::1]/3095:srv/shop.gdb\"\nUSER NAME=sysdba\n"
                      "SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n";
    // No USER NAME line at all; blanks around a name and a quote need the file's quoting.
    QTest::newRow("empty user, quoted name")
        << existing << " Lead \"q\""
        << "/srv/a;b\".gdb" << std::optional<QString>("") << QString() << QString() << QStringList{"--user="}
        << existing + "\n[\" Lead \\\"q\\\"\"]\nTYPE=INTRBASE\nSERVER NAME=\"/srv/a;b\\\".gdb\"\n"
                      "SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n";
    QTest::newRow("the longest user the engine takes") << existing << "Long"
                                                       << "/srv/l.gdb" << std::optional<QString>(longest) << QString()
                                                       << QString() << QStringList{"--user", longest} << QByteArray();
}

// Both sides get their own folder, start from the same bytes and are compared afterwards. The
// window must show exactly one beep and one message; the tool must exit with 0 and print nothing.
void AddAliasTest::createsWhatTheWindowCreates() {
    QFETCH(QByteArray, before);
    QFETCH(QString, name);
    QFETCH(QString, database);
    QFETCH(std::optional<QString>, user);
    QFETCH(QString, passThru);
    QFETCH(QString, qryMode);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);

    const QString byWindow = m_home->path(QStringLiteral("window/engine.cfg"));
    const QString byTool = m_home->path(QStringLiteral("tool/engine.cfg"));
    QDir().mkpath(m_home->path(QStringLiteral("window")));
    QDir().mkpath(m_home->path(QStringLiteral("tool")));
    // The test is isNull, not isEmpty, since null stands for no file at all; such a row starts
    // with just the folders.
    if (!before.isNull()) {
        ScratchHome::writeFile(byWindow, before);
        ScratchHome::writeFile(byTool, before);
    }

    // The window gets its file through the session's constructor, so the environment variable set
    // further down is there for the tool's run.
    const Events shown = windowCreates(byWindow, database.toUtf8(), name, user, passThru, qryMode);
    QCOMPARE(shown, (Events{RecordingDialogs::Beep(brenmoor::platform::MB_ICONINFORMATION),
                            RecordingDialogs::Box(brenmoor::platform::Dialogs::Kind::Information,
                                                  QStringLiteral("Alias Created."))}));

    // The file as the environment names it, as the window's own is found.
    m_home->setEnv("BRENMOOR_ENGINE_CONFIG", QFile::encodeName(byTool));
    const Outcome r = run(QStringList{QStringLiteral("add"), name, database} + options);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QString());

    const QByteArray windowBytes = ScratchHome::readFile(byWindow);
    QCOMPARE(ScratchHome::readFile(byTool), windowBytes);
    if (!expected.isEmpty()) {
        QCOMPARE(windowBytes, expected);
    }
    // Guards the rows without expected bytes: two files left unchanged would equal each other and
    // pass the comparison above.
    QVERIFY(windowBytes != before);
}

// Code 1 is for a request that was understood but could not be carried out, code 2 for a wrong
// command line. The texts differ in form: a usage error points to --help, a refused alias has a
// general line and then the reason, and a taken name has one line.
void AddAliasTest::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    const auto usage = [](const QString& message) {
        return QStringLiteral("brenmoor-aliases: %1\nTry 'brenmoor-aliases --help'.\n").arg(message);
    };
    const auto notCreated = [](const QString& reason) {
        return QStringLiteral("brenmoor-aliases: The alias could not be created.\nbrenmoor-aliases: %1\n").arg(reason);
    };
    const QString taken = QStringLiteral("brenmoor-aliases: The alias name already exists.\n");

    // The starting file has Sales and a Greek alias, so these three rows collide exactly, by Latin
    // letter case and by Greek letter case.
    QTest::newRow("taken name") << QStringList{"add", "Sales", "/x.gdb"} << 1 << taken;
    QTest::newRow("taken name, other case") << QStringList{"add", "SALES", "/x.gdb"} << 1 << taken;
    QTest::newRow("taken Greek name, other case") << QStringList{"add", "αρχείο", "/x.gdb"} << 1 << taken;
    QTest::newRow("empty name") << QStringList{"add", "", "/x.gdb"} << 1 << notCreated("The alias name is empty.");
    QTest::newRow("name with a tab") << QStringList{"add", "a\tb", "/x.gdb"} << 1
                                     << notCreated("The alias name contains a control character.");
    QTest::newRow("user of 256 characters")
        << QStringList{"add", "New", "/x.gdb", "--user", longest + u'u'} << 1
        << notCreated("The value of USER NAME is 256 characters long; the database engine accepts at most 255.");
    QTest::newRow("path of 256 characters")
        << QStringList{"add", "New", u'/' + longest} << 1
        << notCreated("The value of SERVER NAME is 256 characters long; the database engine accepts at most 255.");
    // A quote followed directly by a semicolon is what gets refused. The two characters apart, as
    // in the database path /srv/a;b".gdb of the creation rows, are accepted.
    QTest::newRow("a value the engine would misread")
        << QStringList{"add", "New", "/x.gdb", "--user", "a\";b"} << 1
        << notCreated("The value of USER NAME contains the sequence \"; which the database engine cannot accept: "
                      "a\";b");
    // SHARED is the start of two valid modes, but a mode has to match whole, so it is refused
    // rather than completed.
    QTest::newRow("unknown passthru")
        << QStringList{"add", "New", "/x.gdb", "--passthru", "SHARED"} << 2
        << usage("--passthru takes \"NOT SHARED\", \"SHARED AUTOCOMMIT\" or \"SHARED NOAUTOCOMMIT\", not \"SHARED\"");
    // The trailing blank counts: modes ignore letter case but are not trimmed, and the quotes in
    // the message make the blank visible.
    QTest::newRow("qrymode with a blank") << QStringList{"add", "New", "/x.gdb", "--qrymode", "SERVER "} << 2
                                          << usage("--qrymode takes \"LOCAL\" or \"SERVER\", not \"SERVER \"");
    QTest::newRow("no database") << QStringList{"add", "New"} << 2 << usage("add takes an alias name and its database");
    QTest::newRow("three operands") << QStringList{"add", "New", "/x.gdb", "more"} << 2
                                    << usage("add takes an alias name and its database");
    QTest::newRow("--user elsewhere") << QStringList{"show", "--user", "x", "Sales"} << 2 << usage("--user is for add");
    QTest::newRow("the root folder") << QStringList{"add", "New", "/"} << 1
                                     << "brenmoor-aliases: / is a folder, not a database file\n";
    QTest::newRow("a folder") << QStringList{"add", "New", "/etc"} << 1
                              << "brenmoor-aliases: /etc is a folder, not a database file\n";
    QTest::newRow("--config empty") << QStringList{"--config", "", "add", "New", "/x.gdb"} << 1
                                    << "brenmoor-aliases: --config names no file (the path is empty)\n";
}

// Each refusal leaves the file byte for byte as it was; a usage error is found before the file
// is read.
void AddAliasTest::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, err);

    const QString config = m_home->engineConfigPath();
    ScratchHome::writeFile(config, existing);
    const Outcome r = run(arguments);
    QCOMPARE(r.err, err);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, QString());
    QCOMPARE(ScratchHome::readFile(config), existing);
}

// A file that --config names must be there; a file that cannot be parsed is reported at its
// line and not rewritten; at the default place the file is made, as the window makes it.
void AddAliasTest::createsTheFileAtTheDefaultPlace() {
    const QString missing = m_home->path(QStringLiteral("none/engine.cfg"));
    Outcome r = run(
        {QStringLiteral("--config"), missing, QStringLiteral("add"), QStringLiteral("New"), QStringLiteral("/x.gdb")});
    QCOMPARE(r.err, QStringLiteral("brenmoor-aliases: %1: the configuration file does not exist\n").arg(missing));
    QCOMPARE(r.code, 1);
    QVERIFY(!QFile::exists(missing));

    const QString broken = m_home->path(QStringLiteral("broken.cfg"));
    const QByteArray brokenBytes = header + "[Sales]\nTYPE=\"open\n";
    ScratchHome::writeFile(broken, brokenBytes);
    r = run(
        {QStringLiteral("--config"), broken, QStringLiteral("add"), QStringLiteral("New"), QStringLiteral("/x.gdb")});
    QCOMPARE(r.err, QStringLiteral("brenmoor-aliases: The alias could not be created.\n"
                                   "brenmoor-aliases: %1:3: a string without its closing quote\n")
                        .arg(broken));
    QCOMPARE(r.code, 1);
    QCOMPARE(ScratchHome::readFile(broken), brokenBytes);

    // Takes the tool off the file the environment named, so that the run below without --config
    // falls through to the default place.
    m_home->setEnv("BRENMOOR_ENGINE_CONFIG", QByteArray());
    const QString defaultPlace = m_home->configHome() + QStringLiteral("/brenmoor/engine.cfg");
    // Checked beforehand so that the file read at the end can only come from the run that follows.
    QVERIFY(!QFile::exists(defaultPlace));
    r = run({QStringLiteral("add"), QStringLiteral("New"), QStringLiteral("/x.gdb")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(ScratchHome::readFile(defaultPlace), header +
                                                      "[New]\nTYPE=INTRBASE\nSERVER NAME=/x.gdb\nUSER NAME=sysdba\n"
                                                      "SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n");
}

QTEST_MAIN(AddAliasTest)
#include "AddAliasTest.moc"
