/*
 * Keeps one hook for the whole process, made on first use; while it is empty, injected answers 0.
 */
#include "core/FileFaults.h"

#include <utility>

namespace brenmoor::core {

namespace {
FileFaultHook& hook() {
    static FileFaultHook h;
    return h;
}
} // namespace

void FileFaults::setHook(FileFaultHook h) {
    hook() = std::move(h);
}

int FileFaults::injected(FileOp op, const QString& path) {
    const FileFaultHook& h = hook();
    return h ? h(op, path) : 0;
}

} // namespace brenmoor::core
