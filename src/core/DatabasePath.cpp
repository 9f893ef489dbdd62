/*
 * Sorts a database name into a form by its text, then completes it only when it is relative.
 * formOf tests for a leading slash, a share or drive, a protocol and a server prefix in that
 * order, and what matches none of them is relative. resolved asks for the form through
 * isKeptAsGiven before it touches the name. Nothing here reads the file system or keeps state
 * between calls.
 */
#include "core/DatabasePath.h"

#include <QStringList>
#include <algorithm>

namespace brenmoor::core::databasepath {

namespace {

bool isSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

bool isAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isHostCharacter(QChar c) {
    return !isSeparator(c) && c != u':' && c != u'[' && c != u']';
}

bool isServiceCharacter(char16_t c) {
    return isAsciiLetter(c) || isDigit(c) || c == u'.' || c == u'_' || c == u'-';
}

// A port (0 to 65535) or a service's name.
bool isPortOrService(QStringView text) {
    // all_of holds for an empty range, so an empty text needs its own test.
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return isServiceCharacter(c.unicode()); })) {
        return false;
    }
    const bool digitsOnly = std::all_of(text.begin(), text.end(), [](QChar c) { return isDigit(c.unicode()); });
    bool number = false;
    const uint port = text.toUInt(&number);
    // Digits alone must be a port: "3050" passes, while "70000" fails, as does a number too large
    // for uint, for which toUInt clears number.
    return !digitsOnly || (number && port <= 65535);
}

// Hexadecimal groups and colons (one at least), perhaps an IPv4 tail, perhaps "%" and a zone.
bool isIpv6(QStringView text) {
    const qsizetype percent = text.indexOf(u'%');
    const QStringView address = percent < 0 ? text : text.first(percent);
    const QStringView zone = percent < 0 ? QStringView() : text.sliced(percent + 1);
    const auto inAddress = [](QChar c) {
        const char16_t u = c.unicode();
        return isDigit(u) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u':' || u == u'.';
    };
    // A "%" needs a zone behind it: "fe80::1%eth0" passes, "fe80::1%" does not.
    return address.contains(u':') && std::all_of(address.begin(), address.end(), inAddress) &&
           (percent < 0 || (!zone.isEmpty() && std::all_of(zone.begin(), zone.end(),
                                                           [](QChar c) { return isServiceCharacter(c.unicode()); })));
}

// "host:", "host/port:", "[IPv6]:" or "[IPv6]/port:" at the start.
bool hasServerPrefix(QStringView name) {
    qsizetype at = 0;
    if (name.startsWith(u'[')) {
        const qsizetype close = name.indexOf(u']');
        // In "[::1]:db" close is 4, so the three characters "::1" are checked.
        if (close < 0 || !isIpv6(name.sliced(1, close - 1))) {
            return false;
        }
        at = close + 1;
    } else {
        while (at < name.size() && isHostCharacter(name[at])) {
            ++at;
        }
        // Characters, not UTF-16 units: one character outside the BMP is no host.
        if (name.first(at).toUcs4().size() < 2) {
            return false;
        }
    }
    // In "host/3050:db" at moves from 4 to the colon at 9; "db/shop.gdb" has no colon and so names
    // no server.
    if (at < name.size() && name[at] == u'/') {
        const qsizetype colon = name.indexOf(u':', at + 1);
        if (colon < 0 || !isPortOrService(name.sliced(at + 1, colon - at - 1))) {
            return false;
        }
        at = colon;
    }
    return at < name.size() && name[at] == u':';
}

} // namespace

Form formOf(QStringView name) {
    if (name.startsWith(u'/')) {
        return Form::Absolute;
    }
    if (name.startsWith(u"\\\\") ||
        (name.size() >= 3 && isAsciiLetter(name[0].unicode()) && name[1] == u':' && isSeparator(name[2]))) {
        return Form::OtherSystem;
    }
    for (const char16_t* protocol : {u"inet://", u"inet4://", u"inet6://", u"wnet://", u"xnet://"}) {
        if (name.startsWith(QStringView(protocol), Qt::CaseInsensitive)) {
            return Form::Server;
        }
    }
    return hasServerPrefix(name) ? Form::Server : Form::Relative;
}

bool isKeptAsGiven(QStringView name) {
    return formOf(name) != Form::Relative;
}

QString resolved(const QString& name, const QString& currentFolder) {
    if (name.isEmpty() || isKeptAsGiven(name)) {
        return name;
    }
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (!part.isEmpty() && part != QLatin1String(".")) {
            parts << part;
        }
    }
    QString base = currentFolder;
    // A current folder of "/" already ends in the separator and must not get a second one.
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    // With the folder "/srv", "./db//../shop.gdb" gives "/srv/db/../shop.gdb".
    return base + parts.join(QLatin1Char('/'));
}

} // namespace brenmoor::core::databasepath
