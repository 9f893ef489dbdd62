// mimeapps.list: a file read comes back byte for byte, and after the set-up run's change the
// program is the type's default and first added application, and no longer removed.

#include "FuzzCheck.h"
#include "desktop/MimeAppsList.h"

using brenmoor::desktop::MimeAppsList;
using brenmoor::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = brenmoor::fuzz::bytesOf(data, size);
    MimeAppsList list;
    if (!list.parse(input)) {
        return 0;
    }
    require(list.bytes() == input, "a file read comes back byte for byte");

    const QString type = QStringLiteral("application/x-brenmoor-gdb");
    const QString id = QStringLiteral("brenmoor.desktop");
    const QLatin1String defaults(MimeAppsList::defaultGroup);
    const QLatin1String added(MimeAppsList::addedGroup);
    const QLatin1String removed(MimeAppsList::removedGroup);
    MimeAppsList normal = list;
    list.makeDefault(type, id);
    const QByteArray written = list.bytes();
    MimeAppsList back;
    require(back.parse(written).ok(), "what is written parses");
    require(back.bytes() == written, "what is written comes back byte for byte");
    require(back.list(defaults, type).value(0) == id, "the program is the default");
    require(back.list(added, type).value(0) == id, "the program is the first added application");
    require(!back.list(removed, type).contains(id), "the program is no longer removed");

    // A normal start adds the program unless the user removed it.
    const bool userRemovedIt = normal.list(removed, type).contains(id);
    normal.addAssociation(type, id);
    MimeAppsList normalBack;
    require(normalBack.parse(normal.bytes()).ok(), "what a normal start writes parses");
    if (userRemovedIt) {
        require(normal.bytes() == input, "a program the user removed is left out");
    } else {
        require(normalBack.list(added, type).contains(id), "the program is added");
    }
    return 0;
}
