#include "registry/RegFile.h"

#include "core/BackslashEscape.h"

#include <QStringDecoder>

#include <algorithm>

using brenmoor::core::BackslashEscape;
using brenmoor::core::Error;
using brenmoor::core::fail;
using brenmoor::core::Result;

namespace {

constexpr QChar separator = u'\\';
// Stands for "\" in the map's order keys: below every character a key name may hold.
constexpr QChar orderSeparator = QChar(1);

const QByteArray header = QByteArrayLiteral("REGEDIT4");

Error lineError(qsizetype line, const QString& why) {
    return fail(QStringLiteral("line %1: %2").arg(line).arg(why));
}

// Reads a quoted string starting at text[pos] == '"'; leaves pos after the closing quote.
// A failure gives the reason, without the line.
Result<QString> readQuoted(const QString& text, qsizetype& pos) {
    QString out;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c == u'"') {
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (pos >= text.size()) {
            break;
        }
        const QChar e = text[pos++];
        if (e == u'\\' || e == u'"') {
            out += e;
        } else if (e == u'n') {
            out += u'\n';
        } else if (e == u'r') {
            out += u'\r';
        } else {
            return fail(QStringLiteral("unknown escape \\%1 in a string").arg(e));
        }
    }
    return fail(QStringLiteral("a string without its closing quote"));
}

void appendQuoted(QString& out, const QString& text) {
    out += u'"';
    BackslashEscape::append(out, text, {{u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}});
    out += u'"';
}

bool isRawData(const QString& data) {
    return data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive) ||
           data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Default value first, then by name without regard to case.
bool valueBefore(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return a.isEmpty() && !b.isEmpty();
    }
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

Result<> RegFile::checkPath(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    if (path.startsWith(separator) || path.endsWith(separator) || path.contains(QLatin1String("\\\\"))) {
        return fail(QStringLiteral("the key path \"%1\" holds an empty key name").arg(path));
    }
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return fail(QStringLiteral("the key path \"%1\" holds a control character").arg(path));
        }
    }
    return {};
}

Result<> RegFile::checkText(const QString& text) {
    if (text.contains(QChar(0))) {
        return fail(QStringLiteral("a NUL character cannot be stored in a string value"));
    }
    return {};
}

QString RegFile::orderKey(HKEY root, const QString& path) {
    QString key;
    key.reserve(path.size() + 2);
    key += QChar(static_cast<char16_t>(u'A' + (root & 0xffu)));
    if (!path.isEmpty()) {
        key += orderSeparator;
        QString folded = path.toCaseFolded();
        folded.replace(separator, orderSeparator);
        key += folded;
    }
    return key;
}

const RegFile::Key* RegFile::find(HKEY root, const QString& path) const {
    const auto it = m_keys.find(orderKey(root, path));
    return it == m_keys.end() ? nullptr : &it->second;
}

const RegFile::Value* RegFile::findValue(const Key& key, const QString& name) {
    for (const Value& v : key.values) {
        if (sameName(v.name, name)) {
            return &v;
        }
    }
    return nullptr;
}

QStringList RegFile::subKeys(HKEY root, const QString& path) const {
    QStringList names;
    const QString prefix = orderKey(root, path) + orderSeparator;
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.startsWith(prefix); ++it) {
        if (it->first.indexOf(orderSeparator, prefix.size()) < 0) {
            const QString& full = it->second.path;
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
        }
        key = &it->second;
        display = key->path;
        if (end < 0) {
            return *key;
        }
        start = end + 1;
    }
}

bool RegFile::createKey(HKEY root, const QString& path) {
    if (contains(root, path)) {
        return false;
    }
    ensureKey(root, path);
    return true;
}

bool RegFile::holdsString(HKEY root, const QString& path, const QString& name, const QString& value) const {
    const Key* key = find(root, path);
    if (key == nullptr) {
        return false;
    }
    const Value* v = findValue(*key, name);
    return v != nullptr && v->isString && v->data == value;
}

bool RegFile::setString(HKEY root, const QString& path, const QString& name, const QString& value) {
    if (holdsString(root, path, name, value)) {
        return false;
    }
    Key& key = ensureKey(root, path);
    for (Value& v : key.values) {
        if (sameName(v.name, name)) {
            v.data = value;
            v.isString = true;
            return true;
        }
    }
    insertValue(key, Value{name, value, true});
    return true;
}

void RegFile::insertValue(Key& key, Value value) {
    const auto at = std::find_if(key.values.begin(), key.values.end(),
                                 [&](const Value& v) { return valueBefore(value.name, v.name); });
    key.values.insert(at, std::move(value));
}

Result<> RegFile::parse(const QByteArray& bytes) {
    m_keys.clear();
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF")) {
        rest = rest.sliced(3);
    }
    if (rest.trimmed().isEmpty()) {
        return {};
    }

    Key* current = nullptr;
    qsizetype lineNo = 0;
    bool sawHeader = false;
    QString pendingName; // a value whose raw data goes on over the next line
    QString pendingData;
    bool continuing = false;

    while (!rest.isEmpty()) {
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
            if (line.trimmed() != QLatin1String(header)) {
                return lineError(lineNo, QStringLiteral("the file does not start with REGEDIT4"));
            }
            sawHeader = true;
            continue;
        }

        if (continuing) {
            QString piece = line.trimmed();
            continuing = piece.endsWith(separator);
            if (continuing) {
                piece.chop(1);
            }
            pendingData += piece;
            if (!continuing) {
                insertValue(*current, Value{pendingName, pendingData, false});
            }
            continue;
        }

        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(u';')) {
            continue;
        }
        if (text.startsWith(u'[')) {
            if (!text.endsWith(u']')) {
                return lineError(lineNo, QStringLiteral("a key line without its closing bracket"));
            }
            const QString full = text.mid(1, text.size() - 2);
            if (full.startsWith(u'-')) {
                return lineError(lineNo, QStringLiteral("an entry that removes a key"));
            }
            const qsizetype cut = full.indexOf(separator);
            const HKEY root = brenmoor::registry::rootFromName(cut < 0 ? full : full.left(cut));
            if (root == 0) {
                return lineError(lineNo, QStringLiteral("unknown root key in [%1]").arg(full));
            }
            const QString path = cut < 0 ? QString() : full.mid(cut + 1);
            if (cut >= 0 && path.isEmpty()) {
                return lineError(lineNo, QStringLiteral("an empty key name"));
            }
            if (const Result<> valid = checkPath(path); !valid) {
                return lineError(lineNo, valid.error().message());
            }
            current = &ensureKey(root, path);
            continue;
        }
        if (!text.startsWith(u'@') && !text.startsWith(u'"')) {
            return lineError(lineNo, QStringLiteral("neither a key, a value nor a comment"));
        }
        if (current == nullptr) {
            return lineError(lineNo, QStringLiteral("a value before the first key"));
        }

        QString name;
        qsizetype pos = 0;
        if (text.startsWith(u'@')) {
            pos = 1;
        } else if (Result<QString> quoted = readQuoted(text, pos); quoted) {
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
            const Result<QString> data = readQuoted(text, pos);
            if (!data) {
                return lineError(lineNo, data.error().message());
            }
            if (!text.mid(pos).trimmed().isEmpty()) {
                return lineError(lineNo, QStringLiteral("text after the closing quote"));
            }
            setString(current->root, current->path, name, *data);
            continue;
        }
        QString data = text.mid(pos);
        if (!isRawData(data)) {
            return lineError(lineNo, data.startsWith(u'-') ? QStringLiteral("an entry that removes a value")
                                                           : QStringLiteral("a value of unknown type"));
        }
        // Other types are kept as found, so that a registration never loses them.
        const auto old = std::find_if(current->values.begin(), current->values.end(),
                                      [&](const Value& v) { return sameName(v.name, name); });
        if (old != current->values.end()) {
            current->values.erase(old);
        }
        continuing = data.endsWith(separator);
        if (continuing) {
            data.chop(1);
            pendingName = name;
            pendingData = data;
            continue;
        }
        insertValue(*current, Value{name, data, false});
    }
    if (continuing) {
        return lineError(lineNo, QStringLiteral("the file ends inside a value"));
    }
    return {};
}

QByteArray RegFile::serialize() const {
    QString out;
    out.reserve(static_cast<qsizetype>(m_keys.size()) * 64 + 16);
    out += QLatin1String(header);
    out += QLatin1String("\n\n");
    QString lastRoot;
    HKEY lastRootKey = 0;
    for (const auto& [order, key] : m_keys) {
        if (key.path.isEmpty() && key.values.empty()) {
            continue;
        }
        if (key.root != lastRootKey) {
            lastRootKey = key.root;
            lastRoot = brenmoor::registry::rootName(key.root);
        }
        out += u'[';
        out += lastRoot;
        if (!key.path.isEmpty()) {
            out += separator;
            out += key.path;
        }
        out += QLatin1String("]\n");
        for (const Value& v : key.values) {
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
            }
            out += u'\n';
        }
        out += u'\n';
    }
    return out.toUtf8();
}
