// The real main window, driven offscreen through its controls and keys: layout, start-up
// paths, keyboard behaviour and the alias creation with its beeps, boxes and cursor.

#include "RecordingDialogs.h"
#include "ScratchHome.h"
#include "StoredValue.h"
#include "app/Unit1.h"
#include "components/Pathlab.h"
#include "components/ShellExt.h"
#include "engine/EngineConfig.h"
#include "engine/EngineStatus.h"
#include "engine/TSession.h"
#include "platform/Dialogs.h"
#include "registry/RegFileStore.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

using namespace brenmoor::registry;
using namespace brenmoor::platform;
using namespace brenmoor::components;
using namespace brenmoor::app;

using brenmoor::engine::EDBEngineError;
using brenmoor::engine::TSession;

using brenmoor::test::RecordingDialogs;
using brenmoor::test::storedValue;
using Events = QVector<RecordingDialogs::Event>;

Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Waits for the next modal box, notes what it showed and what the window's cursor was
// meanwhile, and presses Enter on it, as a user would.
struct RealBoxCloser {
    QString title;
    QString text;
    bool formHadWaitCursor = false;
    int boxes = 0;
    QTimer timer;

    explicit RealBoxCloser(QWidget* form = nullptr) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, form] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            ++boxes;
            title = box->windowTitle();
            text = box->text();
            formHadWaitCursor =
                form != nullptr && form->testAttribute(Qt::WA_SetCursor) && form->cursor().shape() == Qt::WaitCursor;
            QTest::keyClick(box, Qt::Key_Return);
        });
        timer.start();
    }
};

// On Wayland the compositor alone decides which window is active (and where windows go),
// so checks that need the keyboard focus run on X11 and offscreen only.
constexpr const char* NoActivationOnWayland = "Wayland: the compositor decides which window is active";
bool onWayland() {
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

// The test program's own file, from the path it was started by: the program the window
// registers as the one that opens the type.
QString startedAs() {
    return QFileInfo(QCoreApplication::arguments().constFirst()).canonicalFilePath();
}

bool hasWaitCursor(const QWidget& w) {
    return w.testAttribute(Qt::WA_SetCursor) && w.cursor().shape() == Qt::WaitCursor;
}

// The real session on the scratch engine file, open to the test at each engine call: the
// window's state while the engine works, an add or a save that the engine refuses with
// texts the test chooses, and how often the window asked for a save.
class ScriptedSession : public TSession {
public:
    using TSession::TSession;

    std::function<void()> during;          // runs as each call starts
    std::optional<QStringList> refuseAdd;  // the engine's texts for a refused add
    std::optional<QStringList> refuseSave; // the same for the save
    int saves = 0;

    void AddAlias(const QString& name, const QString& driverType, const QStringList& list) override {
        if (during) {
            during();
        }
        if (refuseAdd) {
            throw EDBEngineError::FromTexts(brenmoor::engine::status::NameNotUnique, *refuseAdd);
        }
        TSession::AddAlias(name, driverType, list);
    }

    void SaveConfigFile() override {
        ++saves;
        if (during) {
            during();
        }
        if (refuseSave) {
            throw EDBEngineError::FromTexts(brenmoor::engine::status::ConfigWriteError, *refuseSave);
        }
        TSession::SaveConfigFile();
    }
};

// Puts text into an edit as a user's paste does: through the clipboard and Ctrl+V.
void paste(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (onWayland()) {
        // The headless compositor has no seat, so no clipboard; insert() is what a paste
        // does with the clipboard's text, the edit's length limit included.
        edit->insert(text);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(edit, QKeySequence::Paste);
}

// Presses "Create Alias" the way the user does: Alt+A on X11; on Wayland an accelerator
// needs the active window, which only the compositor grants, so the button is clicked.
void pressCreate(TfMain& w, QWidget* focus) {
    if (onWayland()) {
        QTest::mouseClick(w.btnCreate, Qt::LeftButton);
    } else {
        QTest::keyClick(focus, Qt::Key_A, Qt::AltModifier);
    }
}

} // namespace

class TfMainTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void dropDownRows_data();
    void dropDownRows();
    void accessibleTexts();
    void openingState_data();
    void openingState();
    void tabCycle_data();
    void tabCycle();
    void keysInTheWindow_data();
    void keysInTheWindow();
    void setUpRun_data();
    void setUpRun();
    void setUpRunWithRealBox();
    void createAlias_data();
    void createAlias();
    void createAliasWithRealBox();
    void secondClickWhileCreating();
    void pathShownAndStored_data();
    void pathShownAndStored();
    void longPastedText_data();
    void longPastedText();
    void hostileInput_data();
    void hostileInput();

private:
    // The window on the scratch store and session, with the recorded beeps and boxes unless
    // it is given others.
    Services services(Dialogs* dialogs = nullptr) { return {*m_store, *m_session, dialogs ? *dialogs : *m_dialogs}; }
    std::unique_ptr<TfMain> openWindow(const QList<QByteArray>& arguments, Dialogs* dialogs = nullptr);
    // The parameters of the named alias as the engine reads the configuration back.
    std::optional<QList<QPair<QString, QString>>> savedParameters(const QString& name) const;
    QString engineConfig() const { return QString::fromUtf8(ScratchHome::readFile(m_home->engineConfigPath())); }
    static QString aliasBlock(const QString& name, const QString& path) {
        return QStringLiteral("[%1]\nTYPE=INTRBASE\nSERVER NAME=%2\nUSER NAME=sysdba\nSQLPASSTHRU MODE=SHARED "
                              "NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n")
            .arg(name, path);
    }

    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<RegFileStore> m_store;
    std::unique_ptr<ScriptedSession> m_session;
    std::unique_ptr<RecordingDialogs> m_dialogs;
};

void TfMainTest::init() {
    m_home = std::make_unique<ScratchHome>();
    m_store = std::make_unique<RegFileStore>(m_home->registryPath());
    m_session = std::make_unique<ScriptedSession>(m_home->engineConfigPath());
    m_dialogs = std::make_unique<RecordingDialogs>();
}

void TfMainTest::cleanup() {
    m_dialogs.reset();
    m_session.reset();
    m_store.reset();
    m_home.reset();
}

std::unique_ptr<TfMain> TfMainTest::openWindow(const QList<QByteArray>& arguments, Dialogs* dialogs) {
    auto window = std::make_unique<TfMain>(arguments, services(dialogs));
    window->FormCreate();
    if (!window->terminateRequested()) {
        window->show();
        if (onWayland()) {
            if (!QTest::qWaitForWindowExposed(window.get())) {
                qWarning("the window was not exposed");
            }
        } else {
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window.get())) {
                qWarning("the window did not become active");
            }
        }
    }
    return window;
}

std::optional<QList<QPair<QString, QString>>> TfMainTest::savedParameters(const QString& name) const {
    brenmoor::engine::EngineConfig config;
    if (!config.parse(ScratchHome::readFile(m_home->engineConfigPath()))) {
        return std::nullopt;
    }
    for (const brenmoor::engine::Alias& alias : config.aliases()) {
        if (alias.name == name) {
            return alias.parameters;
        }
    }
    return std::nullopt;
}

void TfMainTest::layout_data() {
    QTest::addColumn<QFont>("font");
    QTest::newRow("designed text height") << TfMain::windowFont();
    QFont larger(QStringLiteral("DejaVu Sans"));
    larger.setPixelSize(20);
    QTest::newRow("another text height") << larger;
}

void TfMainTest::layout() {
    QFETCH(QFont, font);
    const int textHeight = QFontMetrics(font).height();
    if (QTest::currentDataTag() == QByteArray("designed text height")) {
        QCOMPARE(textHeight, 13);
    } else {
        QVERIFY2(textHeight != 13, "the injected font must have another text height");
    }
    const auto s = [textHeight](int v) { return qRound(v * textHeight / 13.0); };

    TfMain w({QByteArrayLiteral("/srv/db/shop.gdb")}, services(), font);
    w.FormCreate();

    // The window: its size follows the text height as every control's does.
    QCOMPARE(w.windowTitle(), QStringLiteral("Brenmoor"));
    QCOMPARE(w.size(), QSize(s(314), s(322)));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(w.backgroundRole(), QPalette::Window);

    // Every control: where it stands and how big it is; -1 is a label sized to its text.
    struct Row {
        const char* name;
        int x, y, width, height;
    };
    const Row rows[] = {
        {.name = "Image1", .x = 8, .y = 8, .width = 41, .height = 41},
        {.name = "Label1", .x = 48, .y = 16, .width = -1, .height = -1},
        {.name = "lblDatabase", .x = 104, .y = 16, .width = 193, .height = 17},
        {.name = "Panel1", .x = 16, .y = 48, .width = 281, .height = 2},
        {.name = "Label6", .x = 248, .y = 56, .width = -1, .height = -1},
        {.name = "Label5", .x = 48, .y = 64, .width = -1, .height = -1},
        {.name = "txtName", .x = 48, .y = 80, .width = 217, .height = 21},
        {.name = "Label2", .x = 48, .y = 112, .width = -1, .height = -1},
        {.name = "cboPassThru", .x = 48, .y = 128, .width = 217, .height = 21},
        {.name = "Label3", .x = 48, .y = 160, .width = -1, .height = -1},
        {.name = "cboQryMode", .x = 48, .y = 176, .width = 217, .height = 21},
        {.name = "Label4", .x = 48, .y = 208, .width = -1, .height = -1},
        {.name = "txtUsername", .x = 48, .y = 224, .width = 217, .height = 21},
        {.name = "Panel2", .x = 16, .y = 264, .width = 281, .height = 2},
        {.name = "btnCancel", .x = 48, .y = 280, .width = 97, .height = 25},
        {.name = "btnCreate", .x = 168, .y = 280, .width = 97, .height = 25},
    };
    for (const Row& row : rows) {
        auto* control = w.findChild<QWidget*>(QLatin1String(row.name));
        QVERIFY2(control != nullptr, row.name);
        QRect expected(s(row.x), s(row.y), s(row.width), s(row.height));
        if (row.width < 0) {
            const auto* label = qobject_cast<QLabel*>(control);
            const QFontMetrics metrics(font);
            expected.setSize(QSize(metrics.horizontalAdvance(label->text()), textHeight));
        }
        QVERIFY2(control->geometry() == expected, qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, expected %6,%7 %8x%9")
                                                                 .arg(QLatin1String(row.name))
                                                                 .arg(control->x())
                                                                 .arg(control->y())
                                                                 .arg(control->width())
                                                                 .arg(control->height())
                                                                 .arg(expected.x())
                                                                 .arg(expected.y())
                                                                 .arg(expected.width())
                                                                 .arg(expected.height())));
        QVERIFY2(control->font() == font, row.name);
        QCOMPARE(control->isEnabled(), qstrcmp(row.name, "Label6") != 0);
    }

    // Texts, items and settings.
    QCOMPARE(w.Label1->text(), QStringLiteral("Database:"));
    QCOMPARE(w.Label6->text(), QStringLiteral("Tessaly"));
    QCOMPARE(w.Label5->text(), QStringLiteral("Alias Name:"));
    QCOMPARE(w.Label2->text(), QStringLiteral("SQLPASSTHRU MODE:"));
    QCOMPARE(w.Label3->text(), QStringLiteral("SQLQRYMODE:"));
    QCOMPARE(w.Label4->text(), QStringLiteral("USER NAME:"));
    QCOMPARE(w.btnCancel->text(), QStringLiteral("&Cancel"));
    QCOMPARE(w.btnCreate->text(), QStringLiteral("Create &Alias"));
    for (QPushButton* button : {w.btnCancel, w.btnCreate}) {
        QVERIFY(button->autoDefault());
        QVERIFY(!button->isDefault());
    }
    const auto items = [](const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) {
            texts << box->itemText(i);
        }
        return texts;
    };
    QCOMPARE(items(w.cboPassThru), QStringList({"NOT SHARED", "SHARED AUTOCOMMIT", "SHARED NOAUTOCOMMIT"}));
    QCOMPARE(items(w.cboQryMode), QStringList({"LOCAL", "SERVER"}));
    QVERIFY(!w.cboPassThru->isEditable());
    QVERIFY(!w.cboQryMode->isEditable());
    for (const QFrame* panel : {w.Panel1, w.Panel2}) {
        QCOMPARE(panel->frameShape(), QFrame::HLine);
        QCOMPARE(panel->frameShadow(), QFrame::Sunken);
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
    }
    // The picture keeps its own size whatever the layout's scale.
    QCOMPARE(w.Image1->pixmap().size(), QSize(32, 32));
    QVERIFY(!w.Image1->hasScaledContents());

    // The registration component as the window's description sets it up.
    QCOMPARE(w.ShellExt1->objectName(), QStringLiteral("ShellExt1"));
    QCOMPARE(w.ShellExt1->ExtDescription(), QStringLiteral("InterBase Database File"));
    QCOMPARE(w.ShellExt1->FileDescription(), QStringLiteral("InterBase Database"));
    QCOMPARE(w.ShellExt1->Extension(), QStringLiteral(".gdb"));
    QCOMPARE(w.ShellExt1->OpenWith(), startedAs());
    QVERIFY(w.ShellExt1->OpenWithMe());
    QCOMPARE(w.ShellExt1->ParamString(), QStringLiteral("%1"));
    QCOMPARE(w.ShellExt1->IconIndex(), 0);
    const QList<QSize> iconSizes = w.ShellExt1->Icon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(32, 32)));
}

void TfMainTest::dropDownRows_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("rowHeight");
    QTest::newRow("designed text height") << TfMain::windowFont() << 13;
    // The layout, rows included, scales by another face's text height over 13 pixels.
    QFont larger(QStringLiteral("DejaVu Sans"));
    larger.setPixelSize(20);
    QTest::newRow("another text height") << larger << QFontMetrics(larger).height();
}

// The lists that drop down: rows 13 pixels high, as the window's items are designed, scaled
// with the layout; the list opens below its box.
void TfMainTest::dropDownRows() {
    QFETCH(QFont, font);
    QFETCH(int, rowHeight);

    TfMain w({QByteArrayLiteral("/srv/db/shop.gdb")}, services(), font);
    w.FormCreate();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (QComboBox* box : {w.cboPassThru, w.cboQryMode}) {
        const QByteArray name = box->objectName().toUtf8();
        box->showPopup();
        const QAbstractItemView* list = box->view();
        QVERIFY2(QTest::qWaitForWindowExposed(list->window()), name.constData());
        for (int row = 0; row < box->count(); ++row) {
            const int height = list->visualRect(box->model()->index(row, 0)).height();
            QVERIFY2(height == rowHeight, qPrintable(QStringLiteral("%1, row %2: %3 pixels high, expected %4")
                                                         .arg(box->objectName())
                                                         .arg(row)
                                                         .arg(height)
                                                         .arg(rowHeight)));
        }
        // Below the box, sharing at most its bottom edge: over it, the chosen row would leave
        // the box's text showing under the list.
        QVERIFY2(list->window()->geometry().top() >= box->mapToGlobal(box->rect().bottomLeft()).y(), name.constData());
        box->hidePopup();
    }
}

void TfMainTest::accessibleTexts() {
    const QString path = QStringLiteral("/srv/archive/2001/sales/east/region/office/shop.gdb");
    TfMain w({path.toUtf8()}, services());
    w.FormCreate();

    // Each control is labelled by the label above it; an edit takes the label's text as its
    // name (a drop-down's name is its current item). No label gains a key of its own.
    struct Row {
        QWidget* control;
        QLabel* label;
    };
    const Row rows[] = {
        {.control = w.txtName, .label = w.Label5},
        {.control = w.cboPassThru, .label = w.Label2},
        {.control = w.cboQryMode, .label = w.Label3},
        {.control = w.txtUsername, .label = w.Label4},
    };
    for (const Row& row : rows) {
        const QByteArray nameBytes = row.control->objectName().toUtf8();
        const char* name = nameBytes.constData();
        QCOMPARE(row.label->buddy(), row.control);
        QVERIFY2(!row.label->text().contains(QLatin1Char('&')), name);
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(row.control);
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(row.label);
        QVERIFY2(control != nullptr && label != nullptr, name);
        // Qt names the relation by what the other object is to this one: its label.
        const auto labels = control->relations(QAccessible::Label);
        QVERIFY2(labels.size() == 1 && labels.first().first == label, name);
        if (qobject_cast<QLineEdit*>(row.control) != nullptr) {
            QCOMPARE(control->text(QAccessible::Name), row.label->text());
        } else {
            QCOMPARE(control->text(QAccessible::Name), qobject_cast<QComboBox*>(row.control)->currentText());
        }
    }
    QCOMPARE(w.Label1->buddy(), nullptr);

    QVERIFY(!QAccessible::queryAccessibleInterface(w.Image1)->text(QAccessible::Description).isEmpty());

    // The path: its name is what the label shows, the full path is its description and tooltip.
    QAccessibleInterface* database = QAccessible::queryAccessibleInterface(w.lblDatabase);
    QVERIFY2(w.lblDatabase->text() != path, "the path must be long enough to be shortened");
    QCOMPARE(database->text(QAccessible::Name), w.lblDatabase->text());
    QCOMPARE(database->text(QAccessible::Description), path);
    QCOMPARE(w.lblDatabase->toolTip(), path);
}

void TfMainTest::openingState_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("caption");
    const QString cwd = QDir::currentPath();
    QTest::newRow("path with blanks") << QList<QByteArray>{"/tmp/some dir/shop.gdb"}
                                      << QStringLiteral("/tmp/some dir/shop.gdb");
    QTest::newRow("only the first argument")
        << QList<QByteArray>{"/srv/a.gdb", "/srv/b.gdb"} << QStringLiteral("/srv/a.gdb");
    QTest::newRow("non-ASCII") << QList<QByteArray>{"/srv/caf\xc3\xa9 \xe2\x82\xac.gdb"}
                               << QStringLiteral("/srv/caf\u00e9 \u20ac.gdb");
    QTest::newRow("markup is text") << QList<QByteArray>{"/srv/<b>&amp;.gdb"} << QStringLiteral("/srv/<b>&amp;.gdb");
    QTest::newRow("relative") << QList<QByteArray>{"shop.gdb"} << cwd + QStringLiteral("/shop.gdb");
    QTest::newRow("relative with steps") << QList<QByteArray>{"./db//../shop.gdb"}
                                         << cwd + QStringLiteral("/db/../shop.gdb");
    QTest::newRow("looks like a Qt option") << QList<QByteArray>{"-style"} << cwd + QStringLiteral("/-style");
    QTest::newRow("drive") << QList<QByteArray>{R"(C:\Data\Sales\shop.gdb)"} << R"(C:\Data\Sales\shop.gdb)";
    QTest::newRow("share") << QList<QByteArray>{R"(\\server\share\shop.gdb)"} << R"(\\server\share\shop.gdb)";
    QTest::newRow("server form") << QList<QByteArray>{"dbhost:/srv/shop.gdb"} << QStringLiteral("dbhost:/srv/shop.gdb");
    QTest::newRow("leading colon is relative") << QList<QByteArray>{":shop.gdb"} << cwd + QStringLiteral("/:shop.gdb");
    QTest::newRow("empty") << QList<QByteArray>{""} << QString();
}

void TfMainTest::openingState() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, caption);

    auto w = openWindow(arguments);
    QVERIFY(!w->terminateRequested());
    QVERIFY(w->isVisible());
    QCOMPARE(w->lblDatabase->Caption(), caption);
    QCOMPARE(w->txtName->text(), QString());
    QCOMPARE(w->cboPassThru->currentText(), QStringLiteral("SHARED NOAUTOCOMMIT"));
    QCOMPARE(w->cboQryMode->currentText(), QStringLiteral("SERVER"));
    QCOMPARE(w->txtUsername->text(), QStringLiteral("sysdba"));
    // A start with a path reports nothing, and it registered the file type all the same.
    QCOMPARE(m_dialogs->events, Events{});
    RegFileStore store(m_home->registryPath());
    QCOMPARE(storedValue(store, HKEY_CLASSES_ROOT, QStringLiteral(".gdb")), QStringLiteral("InterBase Database File"));
    if (onWayland()) {
        QSKIP(NoActivationOnWayland);
    }
    (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == static_cast<QWidget*>(w->txtName); });
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtName));
}

void TfMainTest::tabCycle_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("order");
    const QStringList forward{"cboPassThru", "cboQryMode", "txtUsername", "btnCreate", "btnCancel", "txtName"};
    QTest::newRow("Tab") << Qt::KeyboardModifiers() << forward;
    QStringList backward{"btnCancel", "btnCreate", "txtUsername", "cboQryMode", "cboPassThru", "txtName"};
    QTest::newRow("Shift+Tab") << Qt::KeyboardModifiers(Qt::ShiftModifier) << backward;
}

void TfMainTest::tabCycle() {
    if (onWayland()) {
        QSKIP(NoActivationOnWayland);
    }
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, order);

    auto w = openWindow({"/srv/db/shop.gdb"});
    (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == static_cast<QWidget*>(w->txtName); });
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtName));
    QString previous = QStringLiteral("txtName");
    for (const QString& expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        const QWidget* now = QApplication::focusWidget();
        const QString had = now != nullptr ? now->objectName() : QStringLiteral("nothing");
        QVERIFY2(had == expected,
                 qPrintable(QStringLiteral("after %1, %2 had the focus instead of %3").arg(previous, had, expected)));
        previous = had;
    }
}

void TfMainTest::keysInTheWindow_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");
    const Qt::KeyboardModifiers none;
    for (const char* edit : {"txtName", "txtUsername", "cboPassThru", "cboQryMode"}) {
        QTest::addRow("Enter in %s", edit) << edit << Qt::Key_Return << none << false;
        QTest::addRow("keypad Enter in %s", edit) << edit << Qt::Key_Enter << none << false;
        QTest::addRow("Escape in %s", edit) << edit << Qt::Key_Escape << none << false;
    }
    QTest::newRow("Escape on Cancel") << "btnCancel" << Qt::Key_Escape << none << false;
    QTest::newRow("Enter on Cancel") << "btnCancel" << Qt::Key_Return << none << true;
    QTest::newRow("Space on Cancel") << "btnCancel" << Qt::Key_Space << none << true;
    QTest::newRow("Alt+C") << "txtName" << Qt::Key_C << Qt::KeyboardModifiers(Qt::AltModifier) << true;
}

void TfMainTest::keysInTheWindow() {
    if (onWayland()) {
        QSKIP(NoActivationOnWayland);
    }
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);

    auto w = openWindow({"/srv/db/shop.gdb"});
    w->txtName->setText(QStringLiteral("SHOP"));
    auto* target = w->findChild<QWidget*>(focus);
    target->setFocus();
    (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == target; });
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, key, modifiers);

    if (closes) {
        // An accelerator presses its button the way a click would show it, a moment later.
        QVERIFY(QTest::qWaitFor([&] { return !w->isVisible(); }));
    } else {
        QCoreApplication::processEvents();
        QVERIFY(w->isVisible());
        QVERIFY(!w->btnCreate->isDown() && !w->btnCancel->isDown());
    }
    // Neither Enter in an edit nor Escape ever reaches "Create Alias".
    QCOMPARE(m_dialogs->events, Events{});
    QVERIFY(!QFile::exists(m_home->engineConfigPath()));
    QVERIFY(!w->terminateRequested());
    QCOMPARE(w->exitCode(), 0);
}

void TfMainTest::setUpRun_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("blocked"); // "store" or "desktop": a plain file stands where its folder should
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<Events>("events");
    QTest::addColumn<QString>("reasonNames"); // a text the warning must hold

    const QString setUp = QStringLiteral("Brenmoor has been successfully setup.");
    const QString failed = QStringLiteral("The \".gdb\" file type could not be registered.\n");
    QTest::newRow("set-up run") << QList<QByteArray>{} << QString() << 0
                                << Events{RecordingDialogs::Beep(MB_ICONINFORMATION),
                                          RecordingDialogs::Box(Dialogs::Kind::Information, setUp)}
                                << QString();
    QTest::newRow("store not writable") << QList<QByteArray>{} << "store" << 1
                                        << Events{RecordingDialogs::Beep(MB_ICONEXCLAMATION),
                                                  RecordingDialogs::Box(Dialogs::Kind::Warning, failed)}
                                        << QStringLiteral("/blocked");
    QTest::newRow("desktop not writable")
        << QList<QByteArray>{} << "desktop" << 1
        << Events{RecordingDialogs::Beep(MB_ICONEXCLAMATION), RecordingDialogs::Box(Dialogs::Kind::Warning, failed)}
        << QStringLiteral("/data/");
    QTest::newRow("with a path, store not writable")
        << QList<QByteArray>{"/srv/shop.gdb"} << "store" << 0 << Events{} << QString();
    QTest::newRow("with a path, desktop not writable")
        << QList<QByteArray>{"/srv/shop.gdb"} << "desktop" << 0 << Events{} << QString();
    QTest::newRow("path that is no UTF-8")
        << QList<QByteArray>{"/srv/caf\xe9.gdb"} << QString() << 1
        << Events{RecordingDialogs::Beep(MB_ICONHAND),
                  RecordingDialogs::Box(Dialogs::Kind::Error,
                                        QStringLiteral("The database path is not valid UTF-8 text"))}
        << QStringLiteral("/srv/caf\uFFFD.gdb");
}

void TfMainTest::setUpRun() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, blocked);
    QFETCH(int, exitCode);
    QFETCH(Events, events);
    QFETCH(QString, reasonNames);

    // A plain file where a folder should be stops a write for root as well.
    if (blocked == QLatin1String("store")) {
        ScratchHome::writeFile(m_home->path(QStringLiteral("blocked")), {});
        m_store = std::make_unique<RegFileStore>(m_home->path(QStringLiteral("blocked/registry.reg")));
    } else if (blocked == QLatin1String("desktop")) {
        QVERIFY(QDir(m_home->dataHome()).removeRecursively());
        ScratchHome::writeFile(m_home->dataHome(), {});
    }
    auto w = openWindow(arguments);

    const bool windowExpected = exitCode == 0 && !arguments.isEmpty();
    QCOMPARE(w->terminateRequested(), !windowExpected);
    QCOMPARE(w->exitCode(), exitCode);
    QCOMPARE(w->isVisible(), windowExpected);

    // Boxes are compared by their first line; the rest is the reason.
    Events seen = m_dialogs->events;
    QCOMPARE(seen.size(), events.size());
    for (qsizetype i = 0; i < seen.size(); ++i) {
        if (events[i].type == RecordingDialogs::Event::Type::Box) {
            QVERIFY2(seen[i].text.startsWith(events[i].text), qPrintable(seen[i].text));
            QVERIFY2(seen[i].text.contains(reasonNames), qPrintable(seen[i].text));
            seen[i].text = events[i].text;
        }
    }
    QCOMPARE(seen, events);

    // What a successful registration leaves in the store names this very program.
    if (blocked.isEmpty() && exitCode == 0) {
        const QString exe = startedAs();
        RegFileStore store(m_home->registryPath());
        const auto value = [&store](const char* key) {
            return storedValue(store, HKEY_CLASSES_ROOT, QString::fromLatin1(key));
        };
        QCOMPARE(value(".gdb"), QStringLiteral("InterBase Database File"));
        QCOMPARE(value("InterBase Database File"), QStringLiteral("InterBase Database"));
        QCOMPARE(value("InterBase Database File\\DefaultIcon"), exe + QStringLiteral(",0"));
        QCOMPARE(value("InterBase Database File\\Shell\\Open\\Command"),
                 QStringLiteral("\"%1\" \"%2\"").arg(exe, QStringLiteral("%1")));
    }
    // The desktop's files do not depend on the store: a start whose store cannot be written
    // still mends them.
    if (blocked == QLatin1String("store")) {
        QVERIFY(QFile::exists(m_home->dataHome() + QStringLiteral("/applications/brenmoor.desktop")));
    }
}

void TfMainTest::setUpRunWithRealBox() {
    Dialogs real;
    RealBoxCloser closer;
    TfMain w({}, services(&real));
    w.FormCreate();
    QCOMPARE(closer.boxes, 1);
    QCOMPARE(closer.title, QStringLiteral("Information"));
    QCOMPARE(closer.text, QStringLiteral("Brenmoor has been successfully setup."));
    QVERIFY(w.terminateRequested());
    QCOMPARE(w.exitCode(), 0);
    QVERIFY(!w.isVisible());
}

void TfMainTest::createAlias_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("existing");      // an alias saved before the window opens
    QTest::addColumn<QStringList>("addTexts");  // the engine refuses the add with these texts
    QTest::addColumn<QStringList>("saveTexts"); // the engine refuses the save with these texts
    QTest::addColumn<bool>("throwOther");       // the session throws what is no engine failure
    QTest::addColumn<Events>("events");
    QTest::addColumn<int>("saves"); // how often the window asked for a save
    QTest::addColumn<bool>("saved");

    const QStringList real;
    const Events created{RecordingDialogs::Beep(MB_ICONINFORMATION),
                         RecordingDialogs::Box(Dialogs::Kind::Information, "Alias Created.")};
    const Events taken{RecordingDialogs::Beep(MB_OK),
                       RecordingDialogs::Box(Dialogs::Kind::Warning, "The alias name already exists.")};
    // What the window does for any engine failure but a taken name.
    const auto failed = [](const QString& message) {
        return Events{RecordingDialogs::Beep(MB_ICONHAND),
                      RecordingDialogs::Box(Dialogs::Kind::Error, "The alias could not be created.\n" + message)};
    };
    QTest::newRow("success") << "SHOP" << QString() << real << real << false << created << 1 << true;
    QTest::newRow("name taken, other case") << "shop"
                                            << "SHOP" << real << real << false << taken << 0 << false;
    // A taken name is the engine's whole message, letter case included, and nothing else.
    QTest::newRow("engine: taken name") << "SHOP" << QString() << QStringList{"Name not unique in this context."}
                                        << real << false << taken << 0 << false;
    QTest::newRow("engine: taken name in capitals")
        << "SHOP" << QString() << QStringList{"NAME NOT UNIQUE IN THIS CONTEXT."} << real << false
        << failed("NAME NOT UNIQUE IN THIS CONTEXT.") << 0 << false;
    QTest::newRow("engine: taken name and a second line")
        << "SHOP" << QString() << QStringList{"Name not unique in this context.", "Alias: SHOP"} << real << false
        << failed("Name not unique in this context.\r\nAlias: SHOP") << 0 << false;
    QTest::newRow("engine: taken name and a blank")
        << "SHOP" << QString() << QStringList{"Name not unique in this context. "} << real << false
        << failed("Name not unique in this context. ") << 0 << false;
    QTest::newRow("engine: save refused")
        << "SHOP" << QString() << real << QStringList{"The configuration file could not be written."} << false
        << failed("The configuration file could not be written.") << 1 << false;
    QTest::newRow("empty name refused by the engine")
        << "" << QString() << real << real << false << failed("The alias name is empty.") << 0 << false;
    QTest::newRow("exception of another kind")
        << "SHOP" << QString() << real << real << true << failed("An unexpected failure occurred.") << 0 << false;
}

void TfMainTest::createAlias() {
    QFETCH(QString, name);
    QFETCH(QString, existing);
    QFETCH(QStringList, addTexts);
    QFETCH(QStringList, saveTexts);
    QFETCH(bool, throwOther);
    QFETCH(Events, events);
    QFETCH(int, saves);
    QFETCH(bool, saved);

    const QString path = QStringLiteral("/srv/some dir/shop.gdb");
    if (!existing.isEmpty()) {
        TSession other(m_home->engineConfigPath());
        other.AddAlias(existing, QStringLiteral("INTRBASE"), {QStringLiteral("SERVER NAME=/srv/other.gdb")});
        other.SaveConfigFile();
    }
    const QString before = engineConfig();

    auto w = openWindow({path.toUtf8()});
    QTest::keyClicks(w->txtName, name);

    if (!addTexts.isEmpty()) {
        m_session->refuseAdd = addTexts;
    }
    if (!saveTexts.isEmpty()) {
        m_session->refuseSave = saveTexts;
    }
    // The form shows the wait cursor during every engine call.
    int calls = 0;
    bool waitCursorThroughout = true;
    TfMain* form = w.get();
    m_session->during = [&, form] {
        ++calls;
        waitCursorThroughout = waitCursorThroughout && hasWaitCursor(*form);
        if (throwOther) {
            throw 42;
        }
    };
    pressCreate(*w, w->txtName);

    // The window closes in every case, with the cursor back.
    QVERIFY(QTest::qWaitFor([&] { return !w->isVisible(); }));
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(calls > 0);
    QVERIFY(waitCursorThroughout);

    QCOMPARE(m_dialogs->events, events);
    QCOMPARE(m_session->saves, saves);
    if (saved) {
        QVERIFY2(engineConfig().contains(aliasBlock(name, path)), qPrintable(engineConfig()));
    } else {
        QCOMPARE(engineConfig(), before);
    }
}

void TfMainTest::createAliasWithRealBox() {
    Dialogs real;
    auto w = openWindow({"/srv/shop.gdb"}, &real);
    QTest::keyClicks(w->txtName, QStringLiteral("REAL"));
    RealBoxCloser closer(w.get());
    w->btnCreate->setFocus();
    QTest::keyClick(w->btnCreate, Qt::Key_Return);

    QCOMPARE(closer.boxes, 1);
    QCOMPARE(closer.title, QStringLiteral("Information"));
    QCOMPARE(closer.text, QStringLiteral("Alias Created."));
    QVERIFY2(!closer.formHadWaitCursor, "the wait cursor was still on the form while the box was open");
    QVERIFY(!w->isVisible());
    QVERIFY(engineConfig().contains(aliasBlock(QStringLiteral("REAL"), QStringLiteral("/srv/shop.gdb"))));
}

void TfMainTest::secondClickWhileCreating() {
    auto w = openWindow({"/srv/shop.gdb"});
    QTest::keyClicks(w->txtName, QStringLiteral("TWICE"));

    // The second click of a double click reaches the button while the first is at work.
    QPushButton* button = w->btnCreate;
    bool posted = false;
    m_session->during = [&] {
        if (!posted) {
            posted = true;
            const QPointF centre = QRectF(button->rect()).center();
            const QPointF global = button->mapToGlobal(centre);
            QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        }
    };
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();

    QVERIFY(posted);
    QCOMPARE(m_dialogs->events, (Events{RecordingDialogs::Beep(MB_ICONINFORMATION),
                                        RecordingDialogs::Box(Dialogs::Kind::Information, "Alias Created.")}));
    QVERIFY(!w->isVisible());
    QCOMPARE(engineConfig().count(QStringLiteral("[TWICE]")), 1);
}

// Paths from Windows tools and shares reach the label's drive rules and are stored as given.
void TfMainTest::pathShownAndStored_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    // Far wider than the label in any face: every folder gives way.
    const QString wide = QStringLiteral("Archive of the sales of the year 2001 and of every year after it");
    QTest::newRow("drive, fits") << R"(C:\Data\Sales\shop.gdb)"
                                 << R"(C:\Data\Sales\shop.gdb)";
    QTest::newRow("drive, shortened") << QStringLiteral(R"(C:\Data\%1\shop.gdb)").arg(wide) << R"(C:\...\shop.gdb)";
    QTest::newRow("drive written with /, no backslash to shorten at")
        << QStringLiteral("C:/Data/%1/shop.gdb").arg(wide) << QStringLiteral("C:/Data/%1/shop.gdb").arg(wide);
    QTest::newRow("share, shortened") << QStringLiteral(R"(\\server\share\%1\shop.gdb)").arg(wide)
                                      << R"(\\server\share\...\shop.gdb)";
    QTest::newRow("server form") << "dbhost:/srv/shop.gdb"
                                 << "dbhost:/srv/shop.gdb";
}

void TfMainTest::pathShownAndStored() {
    QFETCH(QString, path);
    QFETCH(QString, shown);

    auto w = openWindow({path.toUtf8()});
    QCOMPARE(w->lblDatabase->Caption(), path);
    QCOMPARE(w->lblDatabase->text(), shown);
    QTest::keyClicks(w->txtName, QStringLiteral("SHOP"));
    pressCreate(*w, w->txtName);
    QVERIFY(QTest::qWaitFor([&] { return !w->isVisible(); }));

    QCOMPARE(m_dialogs->events.value(1).text, QStringLiteral("Alias Created."));
    const auto parameters = savedParameters(QStringLiteral("SHOP"));
    QVERIFY2(parameters.has_value(), qPrintable(engineConfig()));
    QCOMPARE(parameters->value(0), (QPair<QString, QString>(QStringLiteral("SERVER NAME"), path)));
}

// Qt's edits stop at 32,767 characters unless told otherwise; a longer paste must reach the
// engine whole, which keeps a long name and refuses a value over its limit.
void TfMainTest::longPastedText_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("refusal"); // the box's text, or empty for "Alias Created."
    QTest::newRow("alias name") << "txtName" << QString();
    QTest::newRow("user name") << "txtUsername"
                               << "The alias could not be created.\nThe value of USER NAME is 40000 characters "
                                  "long; the database engine accepts at most 255.";
}

void TfMainTest::longPastedText() {
    QFETCH(QString, edit);
    QFETCH(QString, refusal);
    // Ends in a mark, so that a cut anywhere shows.
    const QString text = QString(39999, QLatin1Char('N')) + QLatin1Char('Z');

    auto w = openWindow({"/srv/shop.gdb"});
    w->txtName->setText(QStringLiteral("LONG"));
    auto* target = w->findChild<QLineEdit*>(edit);
    paste(target, text);
    QCOMPARE(target->text(), text);
    const QString before = engineConfig();
    pressCreate(*w, target);
    QVERIFY(QTest::qWaitFor([&] { return !w->isVisible(); }));

    const Events seen = m_dialogs->events;
    QCOMPARE(seen.size(), 2);
    if (!refusal.isEmpty()) {
        QCOMPARE(seen[1].text, refusal);
        QCOMPARE(engineConfig(), before);
        return;
    }
    QCOMPARE(seen[1].text, QStringLiteral("Alias Created."));
    QVERIFY(savedParameters(text).has_value());
    brenmoor::engine::EngineConfig config;
    QVERIFY(config.parse(ScratchHome::readFile(m_home->engineConfigPath())));
    QCOMPARE(config.aliases().size(), 1);
}

// What the window shows and says for input a user or another program can give it; the
// built program is fed the same inputs end to end (e2e/hostile-input.sh).
void TfMainTest::hostileInput_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("oemCodePage");
    QTest::addColumn<QString>("shown");   // the label's text, or empty when not in question
    QTest::addColumn<QString>("message"); // how the second box's text starts

    const QString created = QStringLiteral("Alias Created.");
    const QString refused = QStringLiteral("The alias could not be created.\n");
    // Many folders, then one far wider than the label: the label shows the root and the name.
    const QByteArray last = "/Archive of the sales of the year 2001 and of every year after it/shop.gdb";
    QByteArray huge = "/data";
    while (huge.size() < 65536 - last.size() - 2) {
        huge += "/f";
    }
    huge += QByteArray(65536 - last.size() - huge.size(), 'x') + last;
    QTest::newRow("path of 64 KiB") << huge << "HUGE" << 65001 << "/.../shop.gdb"
                                    << refused + "The value of SERVER NAME is 65536 characters long; the database "
                                                 "engine accepts at most 255.";
    QTest::newRow("line break in the path")
        << QByteArray("/srv/new\nline.gdb") << "NL" << 65001 << "/srv/new\u240Aline.gdb" << created;
    QTest::newRow("parameter end in the path")
        << QByteArray(R"(/srv/a";SQLQRYMODE:"LOCAL.gdb)") << "INJECT" << 65001 << R"(/srv/a";SQLQRYMODE:"LOCAL.gdb)"
        << refused + R"(The value of SERVER NAME contains the sequence "; which the database engine cannot accept: )"
                     R"(/srv/a";SQLQRYMODE:"LOCAL.gdb)";
    QTest::newRow("line break in the name") << QByteArray("/srv/shop.gdb") << "TWO\nLINES" << 65001 << QString()
                                            << refused + "The alias name contains a control character.";
    QTest::newRow("empty name") << QByteArray("/srv/shop.gdb") << "" << 65001 << QString()
                                << refused + "The alias name is empty.";
    QTest::newRow("name the OEM code page holds")
        << QByteArray("/srv/shop.gdb") << "CAF\u00C9" << 850 << QString() << created;
    QTest::newRow("name the OEM code page cannot hold")
        << QByteArray("/srv/shop.gdb") << "EURO\u20AC" << 850 << QString()
        << refused + "The alias name cannot be passed to the database engine.";
    QTest::newRow("path the OEM code page cannot hold")
        << QByteArray("/srv/\xe2\x82\xac.gdb") << "EUROPATH" << 850 << QString()
        << refused + "The parameter list cannot be passed to the database engine.";
}

void TfMainTest::hostileInput() {
    QFETCH(QByteArray, path);
    QFETCH(QString, name);
    QFETCH(int, oemCodePage);
    QFETCH(QString, shown);
    QFETCH(QString, message);

    m_session = std::make_unique<ScriptedSession>(m_home->engineConfigPath(), 65001, oemCodePage);
    TSession other(m_home->engineConfigPath());
    other.AddAlias(QStringLiteral("EARLIER"), QStringLiteral("INTRBASE"), {QStringLiteral("SERVER NAME=/srv/e.gdb")});
    other.SaveConfigFile();
    const QString before = engineConfig();

    auto w = openWindow({path});
    QCOMPARE(w->lblDatabase->Caption(), QString::fromUtf8(path));
    if (!shown.isEmpty()) {
        QCOMPARE(w->lblDatabase->text(), shown);
    }
    paste(w->txtName, name);
    QCOMPARE(w->txtName->text(), name);
    pressCreate(*w, w->txtName);
    QVERIFY(QTest::qWaitFor([&] { return !w->isVisible(); }));

    const Events seen = m_dialogs->events;
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[1].text.startsWith(message), qPrintable(seen[1].text.left(500)));
    // The earlier alias is kept to the byte; a new one is appended whole, or nothing is.
    const QString after = engineConfig();
    if (message == QStringLiteral("Alias Created.")) {
        QVERIFY(after.startsWith(before));
        const auto parameters = savedParameters(name);
        QVERIFY2(parameters.has_value(), qPrintable(after));
        QCOMPARE(parameters->value(0).second, QString::fromUtf8(path));
    } else {
        QCOMPARE(after, before);
    }
}

QTEST_MAIN(TfMainTest)
#include "TfMainTest.moc"
