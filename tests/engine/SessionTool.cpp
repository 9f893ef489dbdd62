// Adds one alias through a session of its own and saves, for tests that need other
// processes: session_tool CONFIG NAME [READY_FILE GO_FILE]. With the two files it
// writes READY_FILE after the add and waits for GO_FILE before saving, so that several
// processes save at the same moment. Prints "OK" or the failure's message.

#include "engine/InterbaseAlias.h"
#include "engine/TSession.h"

#include <QFile>
#include <QStringList>
#include <QThread>
#include <cstdio>

using namespace brenmoor::engine;

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: session_tool CONFIG NAME [READY_FILE GO_FILE]\n");
        return 2;
    }
    const QString config = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    try {
        TSession session(config);
        // The window's defaults.
        session.AddAlias(
            name, interbasealias::driverType(),
            interbasealias::parameters(QStringLiteral("/data/") + name + QStringLiteral(".gdb"),
                                       interbasealias::defaultUserName(),
                                       interbasealias::passThruModes().at(interbasealias::DefaultPassThruMode),
                                       interbasealias::queryModes().at(interbasealias::DefaultQueryMode)));
        if (argc == 5) {
            QFile ready(QString::fromLocal8Bit(argv[3]));
            if (!ready.open(QIODevice::WriteOnly)) {
                return 3;
            }
            ready.close();
            const QString go = QString::fromLocal8Bit(argv[4]);
            for (int i = 0; i < 3000 && !QFile::exists(go); ++i) {
                QThread::msleep(10);
            }
        }
        session.SaveConfigFile();
        std::printf("OK\n");
        return 0;
    } catch (const brenmoor::core::Exception& e) {
        std::printf("%s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
