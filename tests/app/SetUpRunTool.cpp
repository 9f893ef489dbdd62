// The program's set-up run, with the box it would show printed instead, for tests that look
// at what the run leaves in a home:
//   setup_run_tool

#include "RecordingDialogs.h"
#include "app/Unit1.h"
#include "core/LocaleNotice.h"
#include "engine/TSession.h"
#include "registry/RegFileStore.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    brenmoor::core::localenotice::hush();
    QApplication app(argc, argv);
    brenmoor::registry::RegFileStore store(brenmoor::registry::RegistryStore::defaultPath());
    brenmoor::engine::TSession session;
    brenmoor::test::RecordingDialogs dialogs;
    brenmoor::app::TfMain window({}, {store, session, dialogs}, QApplication::font());
    window.FormCreate();
    for (const auto& event : dialogs.events) {
        if (event.type == brenmoor::test::RecordingDialogs::Event::Type::Box) {
            std::printf("%s\n", event.text.toLocal8Bit().constData());
        }
    }
    return window.terminateRequested() ? window.exitCode() : 2;
}
