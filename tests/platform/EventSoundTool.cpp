// Plays one beep as the program does, for tests that watch what a fresh process does:
// event_sound_tool BEEP_TYPE (0x40 for information, ...). Once the worker has decided, it
// prints the sound libraries the process has loaded, one a line, and "done"; then it stays
// until its input ends, so that the sound it started plays on.

#include "platform/EventSound.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThreadPool>
#include <QWidget>
#include <cstdio>
#include <iostream>
#include <string>

using brenmoor::platform::EventSound;

int main(int argc, char** argv) {
    bool valid = false;
    const unsigned beep = argc == 2 ? QByteArray(argv[1]).toUInt(&valid, 0) : 0;
    if (!valid) {
        std::fprintf(stderr, "usage: event_sound_tool BEEP_TYPE\n");
        return 2;
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    EventSound::Play(beep);
    // As in the program, a box follows the beep; the sound starts once it is drawn, runs on a
    // worker, and asks for the bell with an event.
    QWidget box;
    box.show();
    const QDeadlineTimer deadline(5000);
    while (QThreadPool::globalInstance()->activeThreadCount() == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read /proc/self/maps\n");
        return 1;
    }
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"libcanberra.so", "libgio-2.0.so", "libasound.so"}) {
        if (mapped.contains(library)) {
            std::printf("%s\n", library);
        }
    }
    std::printf("done\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
