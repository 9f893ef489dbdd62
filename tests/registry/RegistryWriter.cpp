// Test helper: adds <count> keys "Race\<prefix><i>" under HKEY_CURRENT_USER to the store file,
// one change at a time, so that two of it running at once contend for the file. Prints each
// key once it is written, so that a test that kills it knows which writes were reported.
// Usage: registry_writer <file> <prefix> <count>

#include "registry/RegFileStore.h"

#include <cstdio>
#include <cstdlib>

using namespace brenmoor::registry;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <file> <prefix> <count>\n", argv[0]);
        return 2;
    }
    RegFileStore store(QString::fromLocal8Bit(argv[1]));
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("Race\\%1%2").arg(prefix).arg(i);
        if (const brenmoor::core::Result<> written =
                store.writeString(HKEY_CURRENT_USER, key, QString(), QString::number(i));
            !written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error().message()));
            return 1;
        }
        std::printf("%s\n", qPrintable(key));
        std::fflush(stdout);
    }
    return 0;
}
