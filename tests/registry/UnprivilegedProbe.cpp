// Test helper, run as a user who may not write the store's folder: every way of writing
// must fail and say why. Exits 0 when they all failed, 1 when anything claimed success.
// Usage: registry_unprivileged_probe <store file>

#include "registry/RegFileStore.h"
#include "registry/TRegistry.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <store file>\n", argv[0]);
        return 2;
    }
    auto store = std::make_shared<RegFileStore>(QString::fromLocal8Bit(argv[1]));
    int faults = 0;
    auto expectFailure = [&](bool ok, const char* what) {
        const QString why = store->lastError();
        std::printf("%s: %s (%s)\n", what, ok ? "succeeded" : "refused", qPrintable(why));
        if (ok || why.isEmpty()) {
            ++faults;
        }
    };

    expectFailure(store->canWrite(), "canWrite");
    {
        TRegistry reg(store);
        reg.SetRootKey(HKEY_CLASSES_ROOT);
        expectFailure(reg.OpenKey(QStringLiteral(".gdb"), true), "OpenKey existing key");
        expectFailure(reg.OpenKey(QStringLiteral("\\InterBase Database File\\DefaultIcon"), true), "OpenKey new key");
    }
    // Past the rights check, the file layer itself must refuse too.
    expectFailure(store->createKey(HKEY_CLASSES_ROOT, QStringLiteral("Sneaked")), "createKey");
    expectFailure(store->writeString(HKEY_CLASSES_ROOT, QStringLiteral(".gdb"), QString(), QStringLiteral("changed")),
                  "writeString");
    return faults == 0 ? 0 : 1;
}
