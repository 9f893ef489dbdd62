/*
 * Turns REGEDIT4 text into keys and values and back. parse() fills a fresh object line by line,
 * adds missing ancestors and takes the result over only on success. Keys live in a map sorted by a
 * folded order key, which lookups and subkey listing rely on, while a separate list of those order
 * keys holds the sequence in which serialize() writes them, so a new key must enter both. Changes
 * go through ensureKey() and insertValue(), which look for the nearest sorted neighbour. They
 * check nothing themselves: paths and texts have to pass checkPath() and checkText() beforehand.
 */
#include "registry/RegFile.h"

#include "core/BackslashEscape.h"

#include <QStringDecoder>

#include <algorithm>
#include <iterator>
#include <utility>

namespace brenmoor::registry {

using brenmoor::core::BackslashEscape;
using brenmoor::core::Error;
using brenmoor::core::fail;
using brenmoor::core::Result;

namespace {

constexpr QChar separator = u'\\';
// Stands for "\" in the map's order keys: below every character a key name may hold.
constexpr QChar orderSeparator = QChar(1);

const QByteArray header = QByteArrayLiteral("REGEDIT4");

// The reason goes in last, so a "%1" inside text quoted from the file is not taken for a
// placeholder.
Error lineError(qsizetype line, const QString& why) {
    return fail(QStringLiteral("line %1: %2").arg(line).arg(why));
}

// The escapes of a quoted name or string: \\, \", \n and \r.
const BackslashEscape& quotedText() {
    // Built once, on the first call, and shared by reading and writing, so the two cannot disagree
    // on an escape.
    static const BackslashEscape escapes({{u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}});
    return escapes;
}

void appendQuoted(QString& out, const QString& text) {
    out += u'"';
    quotedText().append(out, text);
    out += u'"';
}

// Looks at the prefix alone. "hex" stands without its colon so that typed forms such as "hex(2):"
// pass too.
bool isRawData(const QString& data) {
    return data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive) ||
           data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Default value first, then by name without regard to case.
bool valueBefore(const QString& a, const QString& b) {
    // An empty name is the default value. Two empty names give false, as a strict ordering
    // requires of equals.
    if (a.isEmpty() || b.isEmpty()) {
        return a.isEmpty() && !b.isEmpty();
    }
    // Names that differ only in case still get a fixed order, from the case-sensitive comparison.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// The key's value of that name, or nullptr; K is Key or const Key.
template <typename K> auto* valueNamed(K& key, const QString& name) {
    // A linear search, because values stand in file order, which need not be sorted. The pointer
    // goes into the vector, so it is void once a value is added to the key.
    const auto it =
        std::find_if(key.values.begin(), key.values.end(), [&](const auto& v) { return sameName(v.name, name); });
    return it == key.values.end() ? nullptr : &*it;
}

} // namespace

Result<> RegFile::checkPath(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    // A "\" at either end or a doubled one would make ensureKey() split off an empty name.
    if (path.startsWith(separator) || path.endsWith(separator) || path.contains(QLatin1String("\\\\"))) {
        return fail(QStringLiteral("the key path \"%1\" holds an empty key name").arg(path));
    }
    // A line break would cut the [key] line in two, and character 1 would be mistaken for
    // orderSeparator in the order key.
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return fail(QStringLiteral("the key path \"%1\" holds a control character").arg(path));
        }
    }
    if (!path.isValidUtf16()) {
        return fail(QStringLiteral("the key path holds half of a surrogate pair, which UTF-8 cannot hold"));
    }
    return {};
}

Result<> RegFile::checkText(const QString& text) {
    // Line breaks are accepted here, unlike in a key path, because quoting writes them as \n and
    // \r.
    if (text.contains(QChar(0))) {
        return fail(QStringLiteral("a NUL character cannot be stored in a string value"));
    }
    if (!text.isValidUtf16()) {
        return fail(QStringLiteral("half of a surrogate pair cannot be stored in a string value"));
    }
    return {};
}

QString RegFile::orderKey(HKEY root, const QString& path) {
    QString key;
    key.reserve(path.size() + 2);
    // The low byte of the root handle, as one character, keeps the roots apart. With a low byte of
    // 0, "Soft\App" gives "A", orderSeparator, "soft", orderSeparator, "app".
    key += QChar(static_cast<char16_t>(u'A' + (root & 0xffu)));
    if (!path.isEmpty()) {
        key += orderSeparator;
        QString folded = path.toCaseFolded();
        // With "\" left in place, "a-b" would sort between "a" and "a\c", since "-" is below "\",
        // and the keys under "a" would no longer form one run.
        folded.replace(separator, orderSeparator);
        key += folded;
    }
    return key;
}

// The pointer survives the adding of keys, as std::map does not move its nodes, but not a
// successful parse(), which replaces the map.
const RegFile::Key* RegFile::find(HKEY root, const QString& path) const {
    const auto it = m_keys.find(orderKey(root, path));
    return it == m_keys.end() ? nullptr : &it->second;
}

const RegFile::Value* RegFile::findValue(const Key& key, const QString& name) {
    return valueNamed(key, name);
}

QStringList RegFile::subKeys(HKEY root, const QString& path) const {
    QStringList names;
    // The closing separator keeps "ab" from passing as a subkey of "a".
    const QString prefix = orderKey(root, path) + orderSeparator;
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.startsWith(prefix); ++it) {
        // The run holds deeper descendants too. Below "a", the key "a\b" has no further separator
        // and is listed, while "a\b\c" has one and is skipped.
        if (it->first.indexOf(orderSeparator, prefix.size()) < 0) {
            const QString& full = it->second.path;
            // The name comes from the stored path because the order key has lost its letter case.
            names << full.mid(full.lastIndexOf(separator) + 1);
        }
    }
    return names;
}

RegFile::Key& RegFile::ensureKey(HKEY root, const QString& path) {
    if (const auto it = m_keys.find(orderKey(root, path)); it != m_keys.end()) {
        return it->second;
    }
    // Walk down from the root so that every key along the path exists, each keeping the
    // case of whoever created it first.
    QString display;
    // For "a\b" the loop handles "a" and then "a\b". For an empty path it runs once and yields the
    // root's own key.
    qsizetype start = 0;
    Key* key = nullptr;
    while (true) {
        const qsizetype end = path.indexOf(separator, start);
        const QString name = path.mid(start, end < 0 ? -1 : end - start);
        const QString candidate = display.isEmpty() ? name : display + separator + name;
        auto [it, added] = m_keys.try_emplace(orderKey(root, candidate));
        if (added) {
            it->second.root = root;
            it->second.path = candidate;
            it->second.lines = QStringList{QString()}; // a blank line before it, as written here
            auto at = m_order.begin();
            // The neighbour in the map decides the place in the file, even where the file's order
            // is not sorted. A key that sorts before the others goes to the front. The search
            // finds the neighbour because m_order lists the same keys as the map.
            if (it != m_keys.begin()) {
                at = std::next(std::find(m_order.begin(), m_order.end(), std::prev(it)->first));
            }
            m_order.insert(at, it->first);
        }
        key = &it->second;
        // Goes on with the stored spelling: where "Soft" exists, creating "soft\App" makes
        // "Soft\App".
        display = key->path;
        if (end < 0) {
            return *key;
        }
        start = end + 1;
    }
}

bool RegFile::holdsString(HKEY root, const QString& path, const QString& name, const QString& value) const {
    const Key* key = find(root, path);
    if (key == nullptr) {
        return false;
    }
    const Value* v = findValue(*key, name);
    // Raw data with the same text does not count, since setString() would still turn it into a
    // string.
    return v != nullptr && v->isString && v->data == value;
}

void RegFile::setString(HKEY root, const QString& path, const QString& name, const QString& value) {
    Key& key = ensureKey(root, path);
    // An existing value keeps its place, its comment lines and the case of its name; one of
    // another type becomes a string.
    if (Value* v = valueNamed(key, name)) {
        v->data = value;
        v->isString = true;
        return;
    }
    insertValue(key, Value{.name = name, .data = value, .isString = true, .lines = {}});
}

void RegFile::insertValue(Key& key, Value value) {
    // After the last value that sorts before it, so that sorted values stay sorted and
    // values in an order of someone's own keep it.
    auto before = key.values.end();
    // Picks the greatest name below the new one, wherever it stands. With "z", "a", "m" in the
    // file, a new "n" goes after "m"; when no name is below it, the new value goes first.
    for (auto it = key.values.begin(); it != key.values.end(); ++it) {
        if (valueBefore(it->name, value.name) && (before == key.values.end() || valueBefore(before->name, it->name))) {
            before = it;
        }
    }
    key.values.insert(before == key.values.end() ? key.values.begin() : std::next(before), std::move(value));
}

void RegFile::addMissingParents() {
    // Built as a second list because m_order is being walked. The gaps have to be filled since
    // subKeys() lists one level only, so keys below a missing parent could not be reached by
    // descending from the root.
    std::vector<QString> order;
    order.reserve(m_order.size());
    for (const QString& child : m_order) {
        const Key& key = m_keys.at(child);
        // Cuts from the left, so for "a\b\c" first "a" and then "a\b" is placed ahead of the
        // child. The root's own key is not added.
        for (qsizetype cut = key.path.indexOf(separator); cut >= 0; cut = key.path.indexOf(separator, cut + 1)) {
            const QString parent = key.path.left(cut);
            const auto [it, added] = m_keys.try_emplace(orderKey(key.root, parent));
            if (added) {
                it->second.root = key.root;
                it->second.path = parent;
                order.push_back(it->first);
            }
        }
        order.push_back(child);
    }
    m_order = std::move(order);
}

Result<> RegFile::parse(const QByteArray& bytes) {
    RegFile out;
    QByteArrayView rest(bytes);
    // A byte order mark left in place would make the header comparison fail.
    if (rest.startsWith("\xEF\xBB\xBF")) {
        rest = rest.sliced(3);
    }
    // A file of nothing but blanks needs no header, and the fresh object keeps its default blank
    // end line.
    if (rest.trimmed().isEmpty()) {
        *this = std::move(out);
        return {};
    }
    // The default blank end line must go, as only lines found in the file may be written back
    // after the last key.
    out.m_endLines.clear();

    Key* current = nullptr;
    qsizetype lineNo = 0;
    bool sawHeader = false;
    QStringList pending; // comment and blank lines, kept for the next new key or value
    QString pendingName; // a value whose raw data goes on over the next line
    QString pendingData;
    bool continuing = false;

    // A value read: one named again replaces the earlier one's data where it stands.
    const auto putValue = [&](const QString& name, QString data, bool isString) {
        // pending is left alone here, so comments above a repeated name are not lost but move on.
        if (Value* v = valueNamed(*current, name)) {
            v->data = std::move(data);
            v->isString = isString;
        } else {
            current->values.push_back(Value{
                .name = name, .data = std::move(data), .isString = isString, .lines = std::exchange(pending, {})});
        }
    };

    while (!rest.isEmpty()) {
        // Bytes can be split before decoding because no byte of a longer UTF-8 character equals a
        // line feed. A line feed at the very end leaves rest empty and so adds no blank line.
        const qsizetype nl = rest.indexOf('\n');
        QByteArrayView raw = nl < 0 ? rest : rest.first(nl);
        rest = nl < 0 ? QByteArrayView() : rest.sliced(nl + 1);
        ++lineNo;
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decode(raw);
        if (decode.hasError()) {
            return lineError(lineNo, QStringLiteral("not UTF-8 text"));
        }

        if (!sawHeader) {
            // This has to be the first line; even a blank line or a comment ahead of it fails.
            if (line.trimmed() != QLatin1String(header)) {
                return lineError(lineNo, QStringLiteral("the file does not start with REGEDIT4"));
            }
            sawHeader = true;
            continue;
        }

        // Tested before comments and keys, because inside a value a line is data whatever it
        // starts with. "hex:01,\" followed by an indented "02" gives "hex:01,02", and a blank line
        // ends the value.
        if (continuing) {
            QString piece = line.trimmed();
            continuing = piece.endsWith(separator);
            if (continuing) {
                piece.chop(1);
            }
            pendingData += piece;
            if (!continuing) {
                // Blanks before a line break carry no data, and could not be written back.
                qsizetype n = pendingData.size();
                while (n > 0 && pendingData.at(n - 1).isSpace()) {
                    --n;
                }
                pendingData.truncate(n);
                putValue(pendingName, pendingData, false);
            }
            continue;
        }

        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(u';')) {
            // Kept as written but for trailing blanks (which a line end may have brought).
            pending << (text.isEmpty() ? QString() : line.left(line.lastIndexOf(text.back()) + 1));
            continue;
        }
        if (text.startsWith(u'[')) {
            if (!text.endsWith(u']')) {
                return lineError(lineNo, QStringLiteral("a key line without its closing bracket"));
            }
            const QString full = text.mid(1, text.size() - 2);
            // The class holds content, not instructions, so a removal is refused with an error
            // instead of being skipped.
            if (full.startsWith(u'-')) {
                return lineError(lineNo, QStringLiteral("an entry that removes a key"));
            }
            // "HKEY_CLASSES_ROOT\.txt" splits into the root's name and ".txt"; without a "\" the
            // whole text names the root.
            const qsizetype cut = full.indexOf(separator);
            const HKEY root = brenmoor::registry::rootFromName(cut < 0 ? full : full.left(cut));
            if (root == 0) {
                return lineError(lineNo, QStringLiteral("unknown root key in [%1]").arg(full));
            }
            const QString path = cut < 0 ? QString() : full.mid(cut + 1);
            // checkPath() accepts an empty path as the root itself, so a lone "\" after the root's
            // name has to be caught here.
            if (cut >= 0 && path.isEmpty()) {
                return lineError(lineNo, QStringLiteral("an empty key name"));
            }
            if (const Result<> valid = checkPath(path); !valid) {
                return lineError(lineNo, valid.error().message());
            }
            // A key named again adds to the one read first; its lines go with what follows.
            auto [it, added] = out.m_keys.try_emplace(orderKey(root, path));
            if (added) {
                it->second = Key{.root = root, .path = path, .values = {}, .lines = std::exchange(pending, {})};
                out.m_order.push_back(it->first);
            }
            // Stays valid while later keys are added, as map nodes do not move.
            current = &it->second;
            continue;
        }
        if (!text.startsWith(u'@') && !text.startsWith(u'"')) {
            return lineError(lineNo, QStringLiteral("neither a key, a value nor a comment"));
        }
        if (current == nullptr) {
            return lineError(lineNo, QStringLiteral("a value before the first key"));
        }

        // Stays empty for "@". A name given as "" is empty as well, so it means the same default
        // value and is written back as "@".
        QString name;
        qsizetype pos = 0;
        if (text.startsWith(u'@')) {
            pos = 1;
        } else if (Result<QString> quoted = quotedText().readQuoted(text, pos); quoted) {
            name = std::move(quoted).value();
        } else {
            return lineError(lineNo, quoted.error().message());
        }
        while (pos < text.size() && text[pos].isSpace()) {
            ++pos;
        }
        if (pos >= text.size() || text[pos] != u'=') {
            return lineError(lineNo, QStringLiteral("a value name without \"=\""));
        }
        ++pos;
        while (pos < text.size() && text[pos].isSpace()) {
            ++pos;
        }
        if (pos < text.size() && text[pos] == u'"') {
            Result<QString> data = quotedText().readQuoted(text, pos);
            if (!data) {
                return lineError(lineNo, data.error().message());
            }
            // pos now stands behind the closing quote, and only blanks may follow; a comment there
            // is an error too.
            if (!text.mid(pos).trimmed().isEmpty()) {
                return lineError(lineNo, QStringLiteral("text after the closing quote"));
            }
            putValue(name, std::move(data).value(), true);
            continue;
        }
        QString data = text.mid(pos);
        if (!isRawData(data)) {
            return lineError(lineNo, data.startsWith(u'-') ? QStringLiteral("an entry that removes a value")
                                                           : QStringLiteral("a value of unknown type"));
        }
        // Other types are kept as found, so that a registration never loses them.
        continuing = data.endsWith(separator);
        if (continuing) {
            data.chop(1);
            pendingName = name;
            pendingData = data;
            continue;
        }
        putValue(name, data, false);
    }
    // The last line ended in "\" and no line came to complete the value, so it has not reached
    // putValue().
    if (continuing) {
        return lineError(lineNo, QStringLiteral("the file ends inside a value"));
    }
    out.m_endLines = std::move(pending);
    // Done after the last line, since a parent may stand further down than its child and then
    // keeps its own place.
    out.addMissingParents();
    *this = std::move(out);
    return {};
}

// An object without keys gives the header and one blank line. A key created in it brings its own
// blank line before it, and the end line follows.
QByteArray RegFile::serialize() const {
    QString out;
    out.reserve(static_cast<qsizetype>(m_keys.size()) * 64 + 16);
    out += QLatin1String(header);
    out += u'\n';
    const auto appendLines = [&out](const QStringList& lines) {
        for (const QString& line : lines) {
            out += line;
            out += u'\n';
        }
    };
    QString lastRoot;
    HKEY lastRootKey = 0;
    for (const QString& order : m_order) {
        const Key& key = m_keys.at(order);
        // The root's name is looked up only when the root differs from the previous key's.
        if (key.root != lastRootKey) {
            lastRootKey = key.root;
            lastRoot = brenmoor::registry::rootName(key.root);
        }
        appendLines(key.lines);
        out += u'[';
        out += lastRoot;
        if (!key.path.isEmpty()) {
            out += separator;
            out += key.path;
        }
        out += QLatin1String("]\n");
        for (const Value& v : key.values) {
            appendLines(v.lines);
            if (v.name.isEmpty()) {
                out += u'@';
            } else {
                appendQuoted(out, v.name);
            }
            out += u'=';
            if (v.isString) {
                appendQuoted(out, v.data);
            } else {
                out += v.data;
                // For the data "hex:01\" the line gets a second "\". parse() drops one, takes the
                // empty next line as the end and has "hex:01\" again.
                if (v.data.endsWith(separator)) {
                    // Read as a line break inside the value: an empty last piece ends it.
                    out += separator;
                    out += u'\n';
                }
            }
            out += u'\n';
        }
    }
    appendLines(m_endLines);
    return out.toUtf8();
}

} // namespace brenmoor::registry
