#include "engine/EngineConfig.h"

#include "core/BackslashEscape.h"
#include "engine/EngineStatus.h"

#include <algorithm>

namespace brenmoor::engine {

using core::BackslashEscape;

namespace {

const char* const HeaderPrefix = "# Brenmoor engine configuration, format ";
constexpr int FormatVersion = 1;

// The first line of every file this engine writes.
QByteArray headerLine() {
    return HeaderPrefix + QByteArray::number(FormatVersion);
}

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

// The escapes of a quoted name or value, written and read.
const BackslashEscape& escapes() {
    static const BackslashEscape table({{u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\t', u't'}}, asCodePoint);
    return table;
}

// How a name or a value is written: as it is when that reads back exactly, else quoted
// with backslash escapes.
enum class Role { SectionName, Key, Value };

QString encodeField(const QString& text, Role role) {
    bool quote = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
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

// One line of the file, read: a section's header, a setting, or any other line (blank
// lines, comments and lines this engine does not know, which stay as they are). The name and
// the value are views of the line, or of the text read from between their quotes.
struct Line {
    enum class Kind { Other, Section, Setting };
    Kind kind = Kind::Other;
    QStringView name; // the section's name, or the setting's key
    QStringView value;
    QString quotedName;
    QString quotedValue;
};

// Reads the quoted text that starts at line[pos] == '"' into text, which store holds; pos
// ends just past the closing quote.
bool readQuoted(QStringView line, qsizetype& pos, QStringView& text, QString& store, QString& reason) {
    core::Result<QString> read = escapes().readQuoted(line, pos);
    if (!read) {
        reason = read.error().message();
        return false;
    }
    store = std::move(read).value();
    text = store;
    return true;
}

bool readSection(QStringView line, Line& out, QString& reason) {
    qsizetype pos = 1;
    if (line.sliced(1).startsWith(u'"')) {
        if (!readQuoted(line, pos, out.name, out.quotedName, reason)) {
            return false;
        }
    } else {
        pos = std::find(line.begin(), line.end(), u']') - line.begin();
        out.name = line.sliced(1, pos - 1);
    }
    if (!line.sliced(pos).startsWith(u']')) {
        reason = QStringLiteral("a section name is not closed by \"]\"");
        return false;
    }
    const QStringView rest = line.sliced(pos + 1);
    if (!std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isSpace(); })) {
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
bool readLine(QStringView line, Line& out, QString& reason) {
    out.kind = Line::Kind::Other; // each other kind sets the fields it has
    if (line.isEmpty() || line.front() == u';' || line.front() == u'#') {
        return true;
    }
    if (line.front() == u'[') {
        return readSection(line, out, reason);
    }
    qsizetype pos = 0;
    if (line.front() == u'"') {
        if (!readQuoted(line, pos, out.name, out.quotedName, reason)) {
            return false;
        }
        if (!line.sliced(pos).startsWith(u'=')) {
            reason = QStringLiteral("a quoted name is not followed by \"=\"");
            return false;
        }
    } else {
        pos = std::find(line.begin(), line.end(), u'=') - line.begin();
        if (pos == line.size()) {
            return true; // a line this engine does not know (or a blank one)
        }
        out.name = line.first(pos);
    }
    ++pos; // past '='
    if (line.sliced(pos).startsWith(u'"')) {
        if (!readQuoted(line, pos, out.value, out.quotedValue, reason)) {
            return false;
        }
        if (pos != line.size()) {
            reason = QStringLiteral("text after a quoted value");
            return false;
        }
    } else {
        out.value = line.sliced(pos);
    }
    out.kind = Line::Kind::Setting;
    return true;
}

// Why the first line is not this engine's header, or an empty text.
QString headerFault(QStringView line) {
    const QLatin1StringView prefix(HeaderPrefix);
    if (!line.startsWith(prefix)) {
        return QStringLiteral("the file does not start with \"%1\"").arg(QString::fromUtf8(headerLine()));
    }
    const QStringView rest = line.sliced(prefix.size());
    bool ok = false;
    if (rest.trimmed().toInt(&ok) != FormatVersion || !ok) {
        return QStringLiteral("format version %1 is not one this engine reads").arg(rest);
    }
    return {};
}

// Reads every line of a configuration and calls f(line) for each section and setting; f
// returns a reason to stop for, or an empty text to go on. A failure names the line.
template <typename F> core::Result<> scan(const QByteArray& bytes, F f) {
    const auto failAt = [](qsizetype lineNo, const QString& reason) {
        return core::fail(QStringLiteral("line %1: %2").arg(lineNo).arg(reason), status::InvalidConfigFile)
            .setLine({QString(), lineNo, reason});
    };
    if (!bytes.isValidUtf8()) {
        // A line feed never occurs inside a UTF-8 sequence: the file is invalid where a line is.
        const QList<QByteArray> lines = bytes.split('\n');
        const auto bad = std::find_if(lines.begin(), lines.end(), [](const QByteArray& l) { return !l.isValidUtf8(); });
        return failAt(bad - lines.begin() + 1, QStringLiteral("the line is not valid UTF-8"));
    }
    qsizetype lineNo = 0;
    bool inSection = false;
    Line line;
    QString reason;
    // The text is decoded 16 KiB of whole lines at a time, in memory the program already has:
    // the whole file at once would take fresh pages, which cost dearly in a virtual machine.
    for (qsizetype from = 0, to = 0; from <= bytes.size(); from = to + 1) {
        to = bytes.indexOf('\n', from + 16384);
        to = to < 0 ? bytes.size() : to;
        const QByteArrayView utf8 = QByteArrayView(bytes).sliced(from, to - from);
        QString text = QString::fromUtf8(utf8);
        if (from > 0 && utf8.startsWith("\xef\xbb\xbf")) {
            text.prepend(QChar::ByteOrderMark); // fromUtf8 drops it: only the file's first may go
        }
        for (qsizetype start = 0, stop = 0; start <= text.size(); start = stop + 1) {
            stop = std::find(text.cbegin() + start, text.cend(), u'\n') - text.cbegin();
            QStringView raw = QStringView(text).sliced(start, stop - start);
            ++lineNo;
            if (raw.endsWith(u'\r')) {
                raw.chop(1);
            }
            if (lineNo == 1) {
                reason = headerFault(raw);
            } else if (readLine(raw, line, reason) && line.kind != Line::Kind::Other) {
                if (line.kind == Line::Kind::Setting && !inSection) {
                    reason = QStringLiteral("a setting outside any alias section");
                } else {
                    inSection = true;
                    reason = f(line);
                }
            }
            if (!reason.isEmpty()) {
                return failAt(lineNo, reason);
            }
        }
    }
    return {};
}

} // namespace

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
    // Room for a name per "[" at once: a set that grows on the way costs more than counting.
    QSet<QString> names;
    qsizetype brackets = 0;
    for (qsizetype at = bytes.indexOf('['); at >= 0; at = bytes.indexOf('[', at + 1)) {
        ++brackets;
    }
    names.reserve(brackets);
    const core::Result<> valid = scan(bytes, [&](const Line& line) {
        if (line.kind == Line::Kind::Section) {
            const qsizetype before = names.size();
            names.insert(key(line.name));
            if (names.size() == before) {
                return QStringLiteral("the alias \"%1\" appears a second time").arg(line.name);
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
            list.append(Alias{line.name.toString(), {}, {}});
        } else if (line.name == QLatin1String("TYPE") && list.last().type.isEmpty()) {
            list.last().type = line.value.toString();
        } else {
            list.last().parameters.append({line.name.toString(), line.value.toString()});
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
    if (!m_names.remove(k)) {
        return false;
    }
    // From the section's header line to the next line that starts with "[": the text was
    // checked when read, so every such line is a section's header (and a CR at its end, a
    // blank after the "]").
    qsizetype start = -1;
    qsizetype at = 0; // where a line starts
    Line line;
    QString reason;
    while (at < m_text.size()) {
        qsizetype stop = m_text.indexOf('\n', at);
        stop = stop < 0 ? m_text.size() : stop;
        if (m_text.at(at) == '[') {
            if (start >= 0) {
                break;
            }
            const QString header = QString::fromUtf8(QByteArrayView(m_text).sliced(at, stop - at));
            if (readLine(header, line, reason) && key(line.name) == k) {
                start = at;
            }
        }
        at = stop + 1;
    }
    Q_ASSERT(start >= 0);
    m_text.remove(start, std::min(at, m_text.size()) - start);
    return true;
}

} // namespace brenmoor::engine
