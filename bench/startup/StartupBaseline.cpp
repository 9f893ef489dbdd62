// The floor that Brenmoor's start-up is measured against: a Qt window with the same
// controls at the same places, built from the same description, and, without a path, the
// same information box in its place, with none of the program's own work (no font file, no
// pictures, no registration, no desktop check, no list rows, no arguments read beyond their
// number).
//
// Options add one piece of the program's work at a time, each by the program's own code, so
// that the cost of each can be measured apart:
//   --font          the window's face, read from its font file
//   --pictures      the window's picture and icon, read from the program's resources
//   --lists         the drop-down rows' style and delegate, made before the window (as every
//                   start once did; the program now makes them when a list first opens)
//   --registration  the .gdb type written to the registry store
//   --desktop       the desktop's files compared (and written when they differ)
//   --sound         the event sounds' libraries loaded before the window (as every start
//                   once did; the program now loads them when a box first plays a sound)
// and one gives the window's button a floor of its own:
//   --create-box    "Create Alias" (Alt+A) only shows the box the program shows when it has
//                   created the alias, with the name field focused as in the program
// Usage: brenmoor_startup_baseline [options] [path]

#include "app/ShellExtSettings.h"
#include "app/Unit1.h"
#include "components/ShellExt.h"
#include "core/ExecutablePath.h"
#include "desktop/DesktopRegistration.h"
#include "registry/RegFileStore.h"

#include <QApplication>
#include <QComboBox>
#include <QLibrary>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>
#include <cstring>

using namespace brenmoor;

namespace {

// A piece that fails would be measured doing something else: the run stops instead.
[[noreturn]] void fail(const QString& what) {
    qFatal("%s", qPrintable(what));
}

void registerType(QObject* owner) {
    static registry::RegFileStore store(registry::RegistryStore::defaultPath());
    auto* shellExt = new components::TShellExt(store, owner);
    app::setUpShellExt(*shellExt);
    if (!shellExt->RegisterExtension()) {
        fail(QStringLiteral("registration failed"));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QSet<QByteArray> with;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        with << QByteArray(argv[first] + 2);
    }
    // Without the resources the window's description names pictures that are not there.
    if (with.contains("pictures")) {
        Q_INIT_RESOURCE(brenmoor);
    }
    const bool withPath = first < argc;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Brenmoor"));
    if (with.contains("sound")) {
        for (const auto& [name, version] : {std::pair{"canberra", 0}, {"gio-2.0", 0}, {"asound", 2}}) {
            QLibrary(QString::fromLatin1(name), version).load();
        }
    }
    // Built on both paths, as the program builds its window before it knows which it takes.
    QWidget window;
    if (with.contains("font")) {
        window.setFont(app::TfMain::windowFont());
    }
    Ui::TfMain ui;
    ui.setupUi(&window);
    app::fillChoices(ui);
    if (with.contains("lists")) {
        for (QComboBox* box : {static_cast<QComboBox*>(ui.cboPassThru), static_cast<QComboBox*>(ui.cboQryMode)}) {
            auto* style = new QProxyStyle;
            style->setParent(box);
            box->setStyle(style);
            box->setItemDelegate(new QStyledItemDelegate(box));
        }
    }
    if (with.contains("registration")) {
        registerType(&window);
    }
    if (with.contains("desktop")) {
        const auto synced = desktop::registration::sync(withPath ? desktop::registration::Mode::Open
                                                                 : desktop::registration::Mode::SetUp,
                                                        core::executablepath::current());
        if (!synced) {
            fail(synced.error().message());
        }
    }
    if (!withPath) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
                        QStringLiteral("Brenmoor has been successfully setup."), QMessageBox::Ok);
        box.exec();
        return 0;
    }
    if (with.contains("create-box")) {
        ui.txtName->setFocus();
        QObject::connect(ui.btnCreate, &QPushButton::clicked, &window, [] {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), QStringLiteral("Alias Created."),
                            QMessageBox::Ok);
            box.exec();
        });
    }
    window.show();
    return QApplication::exec();
}
