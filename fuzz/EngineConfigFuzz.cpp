// The engine's configuration: the text as read comes back as it was, and every alias read,
// written anew (on its own and after the text as read), reads back the same.

#include "FuzzCheck.h"
#include "engine/EngineConfig.h"

using brenmoor::fuzz::require;
using namespace brenmoor::engine;

namespace {

bool same(const QList<Alias>& a, const QList<Alias>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].parameters != b[i].parameters) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = brenmoor::fuzz::bytesOf(data, size);
    EngineConfig config;
    if (!config.parse(input)) {
        return 0;
    }
    const QList<Alias> read = config.aliases();
    const QByteArray written = config.bytes();
    require(input.isEmpty() || written == input, "the text as read comes back byte for byte");

    // Every alias written by this engine from nothing.
    EngineConfig fresh;
    require(fresh.parse(QByteArray()).ok(), "an empty text parses");
    const QByteArray rewritten = fresh.bytesWith(read);
    EngineConfig back;
    require(back.parse(rewritten).ok(), "what is written parses");
    require(same(back.aliases(), read), "every alias written reads back the same");
    require(back.bytes() == rewritten, "writing it again gives the same bytes");

    // One more alias after the text as read, with the first alias's settings.
    Alias extra{.name = QStringLiteral("Fuzzed alias"), .type = QStringLiteral("FUZZ"), .parameters = {}};
    if (!read.isEmpty()) {
        extra.parameters = read.front().parameters;
        extra.type = read.front().type;
    }
    if (!config.contains(extra.name)) {
        const QByteArray appended = config.bytesWith({extra});
        EngineConfig withExtra;
        require(withExtra.parse(appended).ok(), "a text with an alias appended parses");
        require(same(withExtra.aliases(), read + QList<Alias>{extra}), "an alias appended reads back the same");
    }
    return 0;
}
