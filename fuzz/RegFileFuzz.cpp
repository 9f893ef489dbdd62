// The registry file: what is written reads back as the same model, writing it again gives
// the same bytes, and a value set on a key that was read reads back.

#include "FuzzCheck.h"
#include "registry/RegFile.h"

using brenmoor::fuzz::require;
using namespace brenmoor::registry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = brenmoor::fuzz::bytesOf(data, size);
    RegFile file;
    if (!file.parse(input)) {
        return 0;
    }
    const QByteArray written = file.serialize();
    RegFile again;
    require(again.parse(written).ok(), "what is written parses");
    require(again == file, "what is written reads back as the same model");
    require(again.serialize() == written, "writing it again gives the same bytes");

    // A change beside what was read: a new value on the first key, and a new key.
    const QString text = QString::fromUtf8(input.left(64)).remove(QChar(0));
    const QStringList keys = file.subKeys(HKEY_CLASSES_ROOT, QString());
    const QString path = keys.isEmpty() ? QStringLiteral("Fuzzed") : keys.front();
    file.setString(HKEY_CLASSES_ROOT, path, QStringLiteral("Fuzzed value"), text);
    file.setString(HKEY_CLASSES_ROOT, QStringLiteral("Fuzzed\\Key"), QString(), text);
    const QByteArray changed = file.serialize();
    RegFile changedAgain;
    require(changedAgain.parse(changed).ok(), "a changed file parses");
    require(changedAgain == file, "a changed file reads back as the same model");
    require(changedAgain.holdsString(HKEY_CLASSES_ROOT, path, QStringLiteral("Fuzzed value"), text),
            "a value set reads back");
    return 0;
}
