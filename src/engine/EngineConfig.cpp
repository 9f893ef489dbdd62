#include "engine/EngineConfig.h"

#include "core/BackslashEscape.h"
#include "engine/EngineStatus.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace brenmoor::engine {

using core::BackslashEscape;

namespace {

const char* const HeaderPrefix = "# Brenmoor engine configuration, format ";

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

bool hasControl(QStringView text) {
    return std::any_of(text.begin(), text.end(), isControl);
}

// What a text file cannot hold as it is: control characters, the line and paragraph
// separators (which some readers take for line ends), and half of a surrogate pair (which
// UTF-8 has no bytes for). Such a character is written as "\uXXXX".
bool asCodePoint(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate()) {
        return i + 1 == text.size() || !text.at(i + 1).isLowSurrogate();
    }
    if (c.isLowSurrogate()) {
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    }
    return isControl(c) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool isBlank(QChar c) {
    return c.isSpace();
}

// How many times c occurs: memchr skips to each one, where QByteArray::count() looks at every
// byte on its own (several times slower on a large file).
qsizetype countOf(QByteArrayView bytes, char c) {
    qsizetype n = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end && (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p))))) {
        ++n;
        ++p;
    }
    return n;
}

// The escapes of a quoted name or value, written and read.
const BackslashEscape& escapes() {
    static const BackslashEscape table({{u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\t', u't'}}, asCodePoint);
    return table;
}

// How a name or a value is written: as it is when that reads back exactly, else quoted
// with backslash escapes.
enum class Role { SectionName, Key, Value };

QString encodeField(const QString& text, Role role) {
    bool quote = !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
    if (role != Role::Value && !text.isEmpty()) {
        const QChar first = text.front();
        quote = quote || first == QLatin1Char(';') || first == QLatin1Char('#') || first == QLatin1Char('[');
    }
    for (qsizetype i = 0; i < text.size() && !quote; ++i) {
        const QChar c = text.at(i);
        quote = c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char('"') || asCodePoint(text, i) ||
                (c == QLatin1Char('\\') && i + 1 < text.size() && QStringLiteral("\"\\nrtu").contains(text.at(i + 1)));
    }
    if (!quote) {
        return text;
    }
    QString out = QStringLiteral("\"");
    escapes().append(out, text);
    out += QLatin1Char('"');
    return out;
}

// A field's bytes as text. QString::fromUtf8 drops a byte order mark at the start, but in a
// field it is a character like any other, and stays.
QString decode(QByteArrayView utf8) {
    if (utf8.startsWith("\xef\xbb\xbf")) {
        return QChar(QChar::ByteOrderMark) + decode(utf8.sliced(3));
    }
    return QString::fromUtf8(utf8);
}

// Reads the quoted text that starts at line[pos] == '"' into out; on success pos is just
// past the closing quote.
bool readQuoted(QByteArrayView line, qsizetype& pos, std::optional<QString>& out, QString& reason) {
    const QString rest = decode(line.sliced(pos));
    qsizetype end = 0;
    core::Result<QString> text = escapes().readQuoted(rest, end);
    if (!text) {
        reason = text.error().message();
        return false;
    }
    pos += QStringView(rest).first(end).toUtf8().size();
    out = std::move(text).value();
    return true;
}

bool onlyBlanks(QByteArrayView utf8) {
    if (utf8.isEmpty()) {
        return true;
    }
    const QString text = decode(utf8);
    return std::all_of(text.begin(), text.end(), isBlank);
}

// Calls f(line, offset of its first byte) for each line of text (without its line end)
// until it returns false; false when one did.
template <typename F> bool eachLine(QByteArrayView text, F f) {
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype stop = text.indexOf('\n', start);
        if (stop < 0) {
            stop = text.size();
        }
        QByteArrayView line = text.sliced(start, stop - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!f(line, start)) {
            return false;
        }
        start = stop + 1;
    }
    return true;
}

// A name or a value as a line holds it: plain UTF-8, or the text read from quotes.
struct Field {
    QByteArrayView plain;
    std::optional<QString> quoted;

    bool isEmpty() const { return quoted ? quoted->isEmpty() : plain.isEmpty(); }
    QString text() const { return quoted ? *quoted : decode(plain); }
};

// One line of the file, read: a section's header, a setting, or any other line (blank
// lines, comments and lines this engine does not know, which stay as they are). Plain
// fields are decoded only when asked for: a large file's names and values mostly never are.
struct Line {
    enum class Kind { Other, Section, Setting };
    Kind kind = Kind::Other;
    Field name; // the section's name, or the setting's key
    Field value;
};

bool readSection(QByteArrayView line, Line& out, QString& reason) {
    qsizetype pos = 1;
    if (line.size() > 1 && line.at(1) == '"') {
        if (!readQuoted(line, pos, out.name.quoted, reason)) {
            return false;
        }
        if (pos >= line.size() || line.at(pos) != ']') {
            reason = QStringLiteral("a section name is not closed by \"]\"");
            return false;
        }
        ++pos;
    } else {
        const qsizetype close = line.indexOf(']');
        if (close < 0) {
            reason = QStringLiteral("a section name is not closed by \"]\"");
            return false;
        }
        out.name.plain = line.sliced(1, close - 1);
        pos = close + 1;
    }
    if (!onlyBlanks(line.sliced(pos))) {
        reason = QStringLiteral("text after the section name");
        return false;
    }
    if (out.name.isEmpty()) {
        reason = QStringLiteral("an empty alias name");
        return false;
    }
    out.kind = Line::Kind::Section;
    return true;
}

// Reads one line (without its line end); false, with the reason, for one that cannot be parsed.
bool readLine(QByteArrayView line, Line& out, QString& reason) {
    out = Line();
    if (line.isEmpty() || line.front() == ';' || line.front() == '#') {
        return true;
    }
    if (line.front() == '[') {
        return readSection(line, out, reason);
    }
    qsizetype pos = 0;
    if (line.front() == '"') {
        if (!readQuoted(line, pos, out.name.quoted, reason)) {
            return false;
        }
        if (pos >= line.size() || line.at(pos) != '=') {
            reason = QStringLiteral("a quoted name is not followed by \"=\"");
            return false;
        }
    } else {
        pos = line.indexOf('=');
        if (pos < 0) {
            return true; // a line this engine does not know (or a blank one)
        }
        out.name.plain = line.first(pos);
    }
    ++pos; // past '='
    if (line.sliced(pos).startsWith('"')) {
        if (!readQuoted(line, pos, out.value.quoted, reason)) {
            return false;
        }
        if (pos != line.size()) {
            reason = QStringLiteral("text after a quoted value");
            return false;
        }
    } else {
        out.value.plain = line.sliced(pos);
    }
    out.kind = Line::Kind::Setting;
    return true;
}

// Why the first line is not this engine's header, or an empty text.
QString headerFault(QStringView line) {
    const QLatin1StringView prefix(HeaderPrefix);
    if (!line.startsWith(prefix)) {
        return QStringLiteral("the file does not start with \"%1\"").arg(QString::fromUtf8(EngineConfig::headerLine()));
    }
    const QStringView rest = line.sliced(prefix.size());
    bool ok = false;
    if (rest.trimmed().toInt(&ok) != EngineConfig::FormatVersion || !ok) {
        return QStringLiteral("format version %1 is not one this engine reads").arg(rest);
    }
    return {};
}

// Reads every line of a configuration and calls f(line) for each section and setting; f
// returns a reason to stop for, or an empty text to go on. A failure names the line.
template <typename F> core::Result<> scan(const QByteArray& bytes, F f) {
    // A line feed never occurs inside a UTF-8 sequence: the file is invalid where a line is.
    const bool utf8 = bytes.isValidUtf8();
    int lineNo = 0;
    QString reason;
    Line line;
    bool inSection = false;
    const bool read = eachLine(QByteArrayView(bytes), [&](QByteArrayView raw, qsizetype) {
        ++lineNo;
        if (!utf8) {
            reason = QStringLiteral("the line is not valid UTF-8");
            return raw.isValidUtf8();
        }
        if (lineNo == 1) {
            reason = headerFault(QString::fromUtf8(raw)); // without a byte order mark
        } else if (readLine(raw, line, reason) && line.kind != Line::Kind::Other) {
            if (line.kind == Line::Kind::Setting && !inSection) {
                reason = QStringLiteral("a setting outside any alias section");
            } else {
                inSection = true;
                reason = f(line);
            }
        }
        return reason.isEmpty();
    });
    if (!read) {
        return core::fail(QStringLiteral("line %1: %2").arg(lineNo).arg(reason), status::InvalidConfigFile)
            .setLine({QString(), lineNo, reason});
    }
    return {};
}

} // namespace

QByteArray EngineConfig::headerLine() {
    return HeaderPrefix + QByteArray::number(FormatVersion);
}

EngineConfig::EngineConfig() : m_text(headerLine() + '\n') {}

QString EngineConfig::key(QStringView name) {
    // Folding an ASCII name is lowering A to Z; done here, as Qt's folding costs several
    // times more per name, and a large file has thousands.
    QString k(name.size(), Qt::Uninitialized);
    QChar* out = k.data();
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            return name.toString().toCaseFolded();
        }
        *out++ = c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
    }
    return k;
}

core::Result<> EngineConfig::parse(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        *this = EngineConfig();
        return {};
    }
    QSet<QString> names;
    names.reserve(countOf(bytes, '[')); // about one name per '[': no growing on the way
    const core::Result<> valid = scan(bytes, [&](const Line& line) {
        if (line.kind == Line::Kind::Section) {
            const qsizetype before = names.size();
            names.insert(key(line.name.text()));
            if (names.size() == before) {
                return QStringLiteral("the alias \"%1\" appears a second time").arg(line.name.text());
            }
        }
        return QString();
    });
    if (!valid) {
        return valid;
    }
    m_text = bytes;
    m_names = std::move(names);
    return {};
}

QList<Alias> EngineConfig::aliases() const {
    QList<Alias> list;
    list.reserve(m_names.size());
    // The text was checked when read, and what append() adds reads back exactly.
    const core::Result<> read = scan(m_text, [&](const Line& line) {
        if (line.kind == Line::Kind::Section) {
            list.append(Alias{line.name.text(), {}, {}});
        } else if (QString k = line.name.text(); k == QLatin1String("TYPE") && list.last().type.isEmpty()) {
            list.last().type = line.value.text();
        } else {
            list.last().parameters.append({std::move(k), line.value.text()});
        }
        return QString();
    });
    Q_ASSERT(read.ok());
    return list;
}

std::optional<Alias> EngineConfig::alias(QStringView name) const {
    if (contains(name)) {
        const QString k = key(name);
        for (const Alias& a : aliases()) {
            if (key(a.name) == k) {
                return a;
            }
        }
    }
    return std::nullopt;
}

core::Result<> EngineConfig::check(const Alias& alias) {
    const auto refuse = [](const QString& text) { return core::fail(text, status::InvalidParameter); };
    if (alias.name.isEmpty()) {
        return refuse(QStringLiteral("The alias name is empty."));
    }
    if (hasControl(alias.name)) {
        return refuse(QStringLiteral("The alias name contains a control character."));
    }
    if (alias.type.isEmpty() || hasControl(alias.type)) {
        return refuse(QStringLiteral("The driver type is empty or contains a control character."));
    }
    QStringList seen;
    for (const auto& [k, v] : alias.parameters) {
        if (k.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0) {
            return refuse(QStringLiteral("TYPE is set by the driver type, not a parameter."));
        }
        if (seen.contains(k, Qt::CaseInsensitive)) {
            return refuse(QStringLiteral("The parameter %1 is given twice.").arg(k));
        }
        seen.append(k);
    }
    return {};
}

void EngineConfig::append(const Alias& alias) {
    QString section;
    if (!m_text.endsWith('\n')) {
        section += QLatin1Char('\n');
    }
    // A blank line between sections, as people write them.
    if (!m_names.isEmpty() || m_text.count('\n') > 1) {
        section += QLatin1Char('\n');
    }
    section += QLatin1Char('[') + encodeField(alias.name, Role::SectionName) + QStringLiteral("]\n");
    section += QStringLiteral("TYPE=") + encodeField(alias.type, Role::Value) + QLatin1Char('\n');
    for (const auto& [k, v] : alias.parameters) {
        section += encodeField(k, Role::Key) + QLatin1Char('=') + encodeField(v, Role::Value) + QLatin1Char('\n');
    }
    m_text += section.toUtf8();
    m_names.insert(key(alias.name));
}

bool EngineConfig::remove(QStringView name) {
    const QString k = key(name);
    if (!m_names.contains(k)) {
        return false;
    }
    // Every line that starts with "[" opens a section: the text was checked when read.
    qsizetype start = -1;
    qsizetype end = m_text.size();
    Line line;
    QString reason;
    eachLine(QByteArrayView(m_text), [&](QByteArrayView raw, qsizetype offset) {
        if (!raw.startsWith('[')) {
            return true;
        }
        if (start >= 0) {
            end = offset;
            return false;
        }
        if (readLine(raw, line, reason) && key(line.name.text()) == k) {
            start = offset;
        }
        return true;
    });
    Q_ASSERT(start >= 0);
    m_text.remove(start, end - start);
    m_names.remove(k);
    return true;
}

} // namespace brenmoor::engine
