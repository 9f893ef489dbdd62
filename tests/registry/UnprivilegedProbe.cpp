// Test helper, run as a user who may not write the store's folder: every way of writing
// must fail and say why. Exits 0 when they all failed, 1 when anything claimed success.
// Usage: registry_unprivileged_probe <store file>

#include "registry/RegFileStore.h"
#include "registry/TRegistry.h"

#include <cstdio>
#include <optional>

using namespace brenmoor::registry;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <store file>\n", argv[0]);
        return 2;
    }
    auto store = std::make_shared<RegFileStore>(QString::fromLocal8Bit(argv[1]));
    int faults = 0;
    // A refusal counts only with its reason.
    auto expectFailure = [&](const char* what, bool ok, const std::optional<QString>& why) {
        std::printf("%s: %s (%s)\n", what, ok ? "succeeded" : "refused", qPrintable(why.value_or(QString())));
        if (ok || !why || why->isEmpty()) {
            ++faults;
        }
    };
    auto expectRefused = [&](const char* what, const brenmoor::core::Result<>& outcome) {
        expectFailure(what, outcome.ok(), outcome.ok() ? std::nullopt : std::optional(outcome.error().message()));
    };

    expectRefused("canWrite", store->canWrite());
    {
        TRegistry reg(*store);
        reg.SetRootKey(HKEY_CLASSES_ROOT);
        for (const QString& key : {QStringLiteral(".gdb"), QStringLiteral("\\InterBase Database File\\DefaultIcon")}) {
            const bool opened = reg.OpenKey(key, true);
            expectFailure(qPrintable(QStringLiteral("OpenKey ") + key), opened, reg.lastFailure());
        }
    }
    // Past the rights check, the file layer itself must refuse too.
    expectRefused("createKey", store->createKey(HKEY_CLASSES_ROOT, QStringLiteral("Sneaked")));
    expectRefused("writeString",
                  store->writeString(HKEY_CLASSES_ROOT, QStringLiteral(".gdb"), QString(), QStringLiteral("changed")));
    return faults == 0 ? 0 : 1;
}
