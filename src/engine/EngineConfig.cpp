#include "engine/EngineConfig.h"

#include "core/BackslashEscape.h"
#include "engine/EngineStatus.h"

#include <QStringDecoder>
#include <cstring>
#include <type_traits>

namespace brenmoor::engine {

using core::BackslashEscape;

namespace {

const char* const HeaderPrefix = "# Brenmoor engine configuration, format ";

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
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

bool startsWith(QStringView text, char16_t c) {
    return !text.isEmpty() && text.front() == c;
}

// How many times c occurs: memchr skips to each one, where counting looks at every byte.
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

// Reads "..." starting at text[pos] == '"'; on success pos is just past the closing quote.
bool readQuoted(QStringView text, qsizetype& pos, QString& out, QString& reason) {
    out.clear();
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c == QLatin1Char('"')) {
            return true;
        }
        if (c != QLatin1Char('\\')) {
            out.append(c);
            continue;
        }
        if (pos >= text.size()) {
            break;
        }
        const QChar e = text.at(pos++);
        switch (e.unicode()) {
        case '"':
        case '\\':
            out.append(e);
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'u': {
            bool ok = false;
            const QStringView digits = text.mid(pos, 4);
            const ushort code = digits.toUShort(&ok, 16);
            if (!ok || digits.size() != 4) {
                reason = QStringLiteral("a \\u escape needs four hexadecimal digits");
                return false;
            }
            out.append(QChar(code));
            pos += 4;
            break;
        }
        default:
            reason = QStringLiteral("unknown escape \\%1").arg(e);
            return false;
        }
    }
    reason = QStringLiteral("a quoted text is not closed");
    return false;
}

bool onlyBlanks(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (!isBlank(text.at(i))) {
            return false;
        }
    }
    return true;
}

// Calls f(line) for each line of text (without its line end) until it returns false;
// false when one did. View is QByteArrayView or QStringView.
template <typename View, typename F> bool eachLine(View text, F f) {
    using Char = std::remove_cvref_t<decltype(text.front())>;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype stop = text.indexOf(Char('\n'), start);
        if (stop < 0) {
            stop = text.size();
        }
        View line = text.sliced(start, stop - start);
        start = stop + 1;
        if (line.endsWith(Char('\r'))) {
            line.chop(1);
        }
        if (!f(line)) {
            return false;
        }
    }
    return true;
}

// Checks every line of a configuration. For each alias section calls section(name), and
// for each setting within a section setting(key, value); section returns false when the
// name is taken. The views are only valid during the call.
template <typename OnSection, typename OnSetting> class Scanner {
public:
    Scanner(OnSection& section, OnSetting& setting) : m_section(section), m_setting(setting) {}

    core::Result<> scan(const QByteArray& bytes) {
        int lineNo = 0;
        // A line feed never occurs inside a UTF-8 sequence: the file is invalid where a line is.
        if (!bytes.isValidUtf8()) {
            eachLine(QByteArrayView(bytes), [&](QByteArrayView raw) {
                ++lineNo;
                return raw.isValidUtf8();
            });
            return failure(lineNo, QStringLiteral("the line is not valid UTF-8"));
        }
        // Decoded a block of whole lines at a time into one buffer: for a large file, fresh
        // memory for all of its text costs more than the decoding. A byte order mark is
        // dropped only at the very start of the file.
        QStringDecoder first(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QStringDecoder later(QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        constexpr qsizetype BlockSize = 64 * 1024;
        QString buffer;
        for (qsizetype start = 0; start <= bytes.size();) {
            // Up to the last line end within the block's size, the next one after it, or the end.
            qsizetype end = bytes.size();
            if (end - start > BlockSize) {
                end = bytes.lastIndexOf('\n', start + BlockSize);
                if (end < start) {
                    end = bytes.indexOf('\n', start + BlockSize);
                }
                if (end < 0) {
                    end = bytes.size();
                }
            }
            buffer.resize(end - start); // never fewer UTF-8 bytes than UTF-16 units
            const QChar* out = (start == 0 ? first : later)
                                   .appendToBuffer(buffer.data(), QByteArrayView(bytes).sliced(start, end - start));
            const QStringView text(buffer.constData(), out - buffer.constData());
            if (!eachLine(text, [&](QStringView raw) { return line(raw, ++lineNo == 1); })) {
                return failure(lineNo, m_reason);
            }
            start = end + 1;
        }
        return {};
    }

private:
    static core::Error failure(int lineNo, const QString& reason) {
        return core::fail(QStringLiteral("line %1: %2").arg(lineNo).arg(reason), status::InvalidConfigFile);
    }

    bool header(QStringView line) {
        const QLatin1StringView headerPrefix(HeaderPrefix);
        if (!line.startsWith(headerPrefix)) {
            m_reason = QStringLiteral("the file does not start with \"%1\"")
                           .arg(QString::fromUtf8(EngineConfig::headerLine()));
            return false;
        }
        const QStringView rest = line.sliced(headerPrefix.size());
        bool ok = false;
        const int version = rest.trimmed().toInt(&ok);
        if (!ok || version != EngineConfig::FormatVersion) {
            m_reason = QStringLiteral("format version %1 is not one this engine reads").arg(rest);
            return false;
        }
        return true;
    }

    bool line(QStringView line, bool first) {
        if (first) {
            return header(line);
        }
        if (line.trimmed().isEmpty() || startsWith(line, u';') || startsWith(line, u'#')) {
            return true;
        }
        if (startsWith(line, u'[')) {
            return section(line);
        }
        qsizetype pos = 0;
        QStringView k;
        if (startsWith(line, u'"')) {
            if (!readQuoted(line, pos, m_quotedKey, m_reason)) {
                return false;
            }
            if (pos >= line.size() || line.at(pos) != QLatin1Char('=')) {
                m_reason = QStringLiteral("a quoted name is not followed by \"=\"");
                return false;
            }
            k = m_quotedKey;
        } else {
            pos = line.indexOf(u'=');
            if (pos < 0) {
                return true; // a line this engine does not know: kept as it is
            }
            k = line.first(pos);
        }
        ++pos; // past '='
        QStringView value = line.sliced(pos);
        if (startsWith(value, u'"')) {
            if (!readQuoted(line, pos, m_quotedValue, m_reason)) {
                return false;
            }
            if (pos != line.size()) {
                m_reason = QStringLiteral("text after a quoted value");
                return false;
            }
            value = m_quotedValue;
        }
        if (!m_inSection) {
            m_reason = QStringLiteral("a setting outside any alias section");
            return false;
        }
        m_setting(k, value);
        return true;
    }

    bool section(QStringView line) {
        qsizetype pos = 1;
        QStringView name;
        if (line.size() > 1 && line.at(1) == QLatin1Char('"')) {
            if (!readQuoted(line, pos, m_quotedName, m_reason)) {
                return false;
            }
            if (pos >= line.size() || line.at(pos) != QLatin1Char(']')) {
                m_reason = QStringLiteral("a section name is not closed by \"]\"");
                return false;
            }
            ++pos;
            name = m_quotedName;
        } else {
            const qsizetype close = line.indexOf(u']');
            if (close < 0) {
                m_reason = QStringLiteral("a section name is not closed by \"]\"");
                return false;
            }
            name = line.sliced(1, close - 1);
            pos = close + 1;
        }
        if (!onlyBlanks(line, pos)) {
            m_reason = QStringLiteral("text after the section name");
            return false;
        }
        if (name.isEmpty()) {
            m_reason = QStringLiteral("an empty alias name");
            return false;
        }
        if (!m_section(name)) {
            m_reason = QStringLiteral("the alias \"%1\" appears a second time").arg(name);
            return false;
        }
        m_inSection = true;
        return true;
    }

    OnSection& m_section;
    OnSetting& m_setting;
    QString m_reason;
    bool m_inSection = false;
    QString m_quotedName; // buffers for quoted fields, reused from line to line
    QString m_quotedKey;
    QString m_quotedValue;
};

template <typename OnSection, typename OnSetting>
core::Result<> scan(const QByteArray& bytes, OnSection section, OnSetting setting) {
    return Scanner<OnSection, OnSetting>(section, setting).scan(bytes);
}

} // namespace

QByteArray EngineConfig::headerLine() {
    return HeaderPrefix + QByteArray::number(FormatVersion);
}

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

QString EngineConfig::encodeField(const QString& text, Field field) {
    bool quote = !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
    if (field != Field::Value && !text.isEmpty()) {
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
    static const BackslashEscape escapes({{u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\t', u't'}}, asCodePoint);
    QString out = QStringLiteral("\"");
    escapes.append(out, text);
    out += QLatin1Char('"');
    return out;
}

core::Result<> EngineConfig::parse(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        *this = EngineConfig();
        m_text = headerLine() + '\n';
        return {};
    }
    QSet<QString> names;
    names.reserve(countOf(bytes, '[')); // about one name per '[': no growing on the way
    const core::Result<> valid = scan(
        bytes,
        [&](QStringView name) {
            const qsizetype before = names.size();
            names.insert(key(name));
            return names.size() > before;
        },
        [](QStringView, QStringView) {});
    if (!valid) {
        return valid;
    }
    m_text = bytes;
    m_names = std::move(names);
    m_aliases.reset();
    return {};
}

const QList<Alias>& EngineConfig::aliases() const {
    if (!m_aliases) {
        QList<Alias> list;
        if (!m_names.isEmpty()) {
            // The text was checked when read, and what append() adds reads back exactly.
            const core::Result<> read = scan(
                m_text,
                [&](QStringView name) {
                    list.append(Alias{name.toString(), {}, {}});
                    return true;
                },
                [&](QStringView k, QStringView value) {
                    Alias& current = list.last();
                    if (k == QLatin1String("TYPE") && current.type.isEmpty()) {
                        current.type = value.toString();
                    } else {
                        current.parameters.append({k.toString(), value.toString()});
                    }
                });
            Q_ASSERT(read.ok());
        }
        m_aliases = std::move(list);
    }
    return *m_aliases;
}

QByteArray EngineConfig::bytesWith(const QList<Alias>& more) const {
    QByteArray text = bytes();
    QString sections;
    bool hasSection = !m_names.isEmpty() || text.count('\n') > 1;
    for (const Alias& alias : more) {
        if (sections.isEmpty() && !text.endsWith('\n')) {
            sections += QLatin1Char('\n');
        }
        // A blank line between sections, as people write them.
        if (hasSection) {
            sections += QLatin1Char('\n');
        }
        hasSection = true;
        sections += QLatin1Char('[') + encodeField(alias.name, Field::SectionName) + QStringLiteral("]\n");
        sections += QStringLiteral("TYPE=") + encodeField(alias.type, Field::Value) + QLatin1Char('\n');
        for (const auto& [k, v] : alias.parameters) {
            sections +=
                encodeField(k, Field::Key) + QLatin1Char('=') + encodeField(v, Field::Value) + QLatin1Char('\n');
        }
    }
    // One copy of the text, with room for what is added.
    QByteArray out;
    const QByteArray added = sections.toUtf8();
    out.reserve(text.size() + added.size());
    out.append(text).append(added);
    return out;
}

void EngineConfig::commit(const QByteArray& text, const QList<Alias>& added) {
    m_text = text;
    for (const Alias& alias : added) {
        m_names.insert(key(alias.name));
        if (m_aliases) {
            m_aliases->append(alias);
        }
    }
}

void EngineConfig::append(const Alias& alias) {
    const QList<Alias> one = {alias};
    commit(bytesWith(one), one);
}

QByteArray EngineConfig::bytes() const {
    return m_text.isEmpty() ? headerLine() + '\n' : m_text;
}

} // namespace brenmoor::engine
