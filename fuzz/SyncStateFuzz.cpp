// The desktop sync record: a record read, written again, reads back the same (the files as
// a set, since the record writes them in order), and writing it again gives the same bytes.

#include "FuzzCheck.h"
#include "desktop/SyncState.h"

#include <algorithm>

using brenmoor::fuzz::require;
using namespace brenmoor::desktop;

namespace {

QByteArray written(const SyncState& state) {
    DesktopPlan plan;
    for (const QString& file : state.files) {
        plan.files[file] = QByteArray();
    }
    plan.associations = state.associations;
    return SyncState::text(state.fingerprint, plan);
}

QStringList asSet(QStringList files) {
    files.sort();
    files.removeDuplicates();
    return files;
}

bool sameAssociations(const std::vector<Association>& a, const std::vector<Association>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Association& x, const Association& y) {
        return x.mimeType == y.mimeType && x.desktopId == y.desktopId;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<SyncState> state = SyncState::parse(brenmoor::fuzz::bytesOf(data, size));
    if (!state) {
        return 0;
    }
    require(!state->fingerprint.isEmpty(), "a record has a fingerprint");
    const QByteArray text = written(*state);
    const std::optional<SyncState> back = SyncState::parse(text);
    require(back.has_value(), "what is written parses");
    require(back->fingerprint == state->fingerprint, "the fingerprint reads back");
    require(asSet(back->files) == asSet(state->files), "the files read back");
    require(sameAssociations(back->associations, state->associations), "the associations read back");
    require(written(*back) == text, "writing it again gives the same bytes");
    return 0;
}
