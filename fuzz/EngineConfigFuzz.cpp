// The engine's configuration: the text as read comes back as it was; every alias read,
// written anew (on its own and after the text as read), reads back the same; and removing
// an alias cuts one piece out of the text and only that alias from what reads back.

#include "FuzzCheck.h"
#include "engine/EngineConfig.h"

using brenmoor::fuzz::require;
using namespace brenmoor::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = brenmoor::fuzz::bytesOf(data, size);
    EngineConfig config;
    if (!config.parse(input)) {
        return 0;
    }
    const QList<Alias> read = config.aliases();
    require(input.isEmpty() || config.bytes() == input, "the text as read comes back byte for byte");

    // Every alias written by this engine from nothing.
    EngineConfig fresh;
    for (const Alias& alias : read) {
        fresh.append(alias);
    }
    EngineConfig back;
    require(back.parse(fresh.bytes()).ok(), "what is written parses");
    require(back.aliases() == read, "every alias written reads back the same");

    // One more alias after the text as read, with the first alias's settings.
    Alias extra{.name = QStringLiteral("Fuzzed alias"), .type = QStringLiteral("FUZZ"), .parameters = {}};
    if (!read.isEmpty()) {
        extra.parameters = read.front().parameters;
        extra.type = read.front().type;
    }
    if (!config.contains(extra.name)) {
        EngineConfig withExtra = config;
        withExtra.append(extra);
        EngineConfig appended;
        require(appended.parse(withExtra.bytes()).ok(), "a text with an alias appended parses");
        require(appended.aliases() == read + QList<Alias>{extra}, "an alias appended reads back the same");
    }

    // The middle alias removed.
    if (!read.isEmpty()) {
        const qsizetype middle = read.size() / 2;
        EngineConfig without = config;
        require(without.remove(read[middle].name), "an alias read can be removed");
        require(!without.contains(read[middle].name), "the removed name is free");
        // The text as read with one piece cut out: the same from the start up to where they
        // first differ, and after the piece.
        const QByteArray& kept = without.bytes();
        const qsizetype cut = input.size() - kept.size();
        qsizetype from = 0;
        while (from < kept.size() && kept[from] == input[from]) {
            ++from;
        }
        require(cut > 0 && input.mid(from + cut) == kept.mid(from), "the rest of the text stays byte for byte");
        EngineConfig reread;
        require(reread.parse(kept).ok(), "what is left parses");
        QList<Alias> expected = read;
        expected.removeAt(middle);
        require(reread.aliases() == expected, "only the removed alias is gone");
    }
    return 0;
}
