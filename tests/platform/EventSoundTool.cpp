// Plays one beep as the program does, for tests that watch what a fresh process does:
// event_sound_tool BEEP_TYPE (0x40 for information, ...). At the first paint of the box that
// follows the beep it prints "painted:" and the sound libraries loaded by then, on one line;
// once the worker has decided, the sound libraries the process has loaded, one a line, and
// "done"; then it stays until its input ends, so that the sound it started plays on.

#include "core/LocaleNotice.h"
#include "platform/EventSound.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThreadPool>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace eventsound = brenmoor::platform::eventsound;

namespace {

// The libraries a beep loads that the process has mapped.
QByteArrayList soundLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read /proc/self/maps\n");
        std::exit(1);
    }
    const QByteArray mapped = maps.readAll();
    QByteArrayList found;
    for (const char* library : {"libcanberra.so", "libgio-2.0.so", "libasound.so"}) {
        if (mapped.contains(library)) {
            found << library;
        }
    }
    return found;
}

// The box that follows the beep, as the program's message box does; the sound waits for its
// first draw. A worker that started before it is waited for here, so that libraries loaded
// too early show at the first paint however quick the paint or slow the loading.
class Box : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        if (!m_painted) {
            m_painted = true;
            QThreadPool::globalInstance()->waitForDone();
            std::printf("painted:");
            for (const QByteArray& library : soundLibraries()) {
                std::printf(" %s", library.constData());
            }
            std::printf("\n");
        }
        QWidget::paintEvent(event);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv) {
    bool valid = false;
    const unsigned beep = argc == 2 ? QByteArray(argv[1]).toUInt(&valid, 0) : 0;
    if (!valid) {
        std::fprintf(stderr, "usage: event_sound_tool BEEP_TYPE\n");
        return 2;
    }
    int qtArgc = 1;
    // As the program starts: the test reads what the beep leaves on stderr.
    brenmoor::core::localenotice::hush();
    QApplication application(qtArgc, argv);
    eventsound::play(beep);
    // As in the program, a box follows the beep; the sound starts once it is drawn, runs on a
    // worker, and asks for the bell with an event.
    Box box;
    box.show();
    const QDeadlineTimer deadline(5000);
    while (QThreadPool::globalInstance()->activeThreadCount() == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    for (const QByteArray& library : soundLibraries()) {
        std::printf("%s\n", library.constData());
    }
    std::printf("done\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
