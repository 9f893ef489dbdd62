#include "engine/EngineConfig.h"

#include "core/BackslashEscape.h"

#include <QStringDecoder>
#include <cstdint>
#include <cstring>

namespace brenmoor::engine {

using core::BackslashEscape;

namespace {

const char* const HeaderPrefix = "# Brenmoor engine configuration, format ";

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

bool isBlank(QChar c) {
    return c.isSpace();
}

bool isAscii(QByteArrayView bytes) {
    // Eight bytes at a time: a large file is checked in well under a millisecond.
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    std::uint64_t any = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    for (; p < end; ++p) {
        any |= static_cast<unsigned char>(*p);
    }
    return (any & 0x8080808080808080ull) == 0;
}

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

bool startsWith(QStringView text, char16_t c) {
    return !text.isEmpty() && text.front() == c;
}

bool startsWith(QLatin1StringView text, char16_t c) {
    return !text.isEmpty() && text.front() == QLatin1Char(static_cast<char>(c));
}

qsizetype indexOf(QStringView text, char16_t c) {
    return text.indexOf(QChar(c));
}

qsizetype indexOf(QLatin1StringView text, char16_t c) {
    const void* at = text.isEmpty() ? nullptr : std::memchr(text.data(), c, static_cast<std::size_t>(text.size()));
    return at ? static_cast<const char*>(at) - text.data() : -1;
}

// Reads "..." starting at text[pos] == '"'; on success pos is just past the closing quote.
// View is QStringView or, for a line that is plain ASCII, QLatin1StringView.
template <typename View> bool readQuoted(View text, qsizetype& pos, QString& out, QString& reason) {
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
            const ushort code = text.mid(pos, 4).toString().toUShort(&ok, 16);
            if (!ok || text.mid(pos, 4).size() != 4) {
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

template <typename View> bool onlyBlanks(View text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (!isBlank(text.at(i))) {
            return false;
        }
    }
    return true;
}

// The first line (1-based) that is not valid UTF-8, or 0. A line feed never occurs inside
// a UTF-8 sequence, so the file is valid exactly when every line is.
int firstInvalidLine(const QByteArray& bytes) {
    if (isAscii(bytes)) {
        return 0;
    }
    qsizetype start = 0;
    for (int n = 1; start <= bytes.size(); ++n) {
        qsizetype stop = bytes.indexOf('\n', start);
        if (stop < 0) {
            stop = bytes.size();
        }
        const QByteArrayView line(bytes.constData() + start, stop - start);
        start = stop + 1;
        if (!isAscii(line)) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = decoder(line);
            if (decoder.hasError()) {
                return n;
            }
        }
    }
    return 0;
}

// Checks every line of a configuration that is valid UTF-8. For each alias section calls
// section(name), and for each setting within a section setting(key, value); section
// returns false when the name is taken. Lines of plain ASCII are read in place: there a
// name that is not quoted arrives as a QLatin1StringView into `bytes`, anything else as a
// QStringView that is only valid during the call.
template <typename OnSection, typename OnSetting> class Scanner {
public:
    Scanner(OnSection& section, OnSetting& setting, QString& reason)
        : m_section(section), m_setting(setting), m_reason(reason) {}

    bool scan(const QByteArray& bytes, int& lineNo) {
        const bool ascii = isAscii(bytes);
        QString decoded;
        qsizetype start = 0;
        for (qsizetype n = 0; start <= bytes.size(); ++n) {
            lineNo = static_cast<int>(n + 1);
            qsizetype stop = bytes.indexOf('\n', start);
            if (stop < 0) {
                stop = bytes.size();
            }
            QByteArrayView raw(bytes.constData() + start, stop - start);
            start = stop + 1;
            if (raw.endsWith('\r')) {
                raw.chop(1);
            }
            bool ok = false;
            if (ascii || isAscii(raw)) {
                ok = line(QLatin1StringView(raw.data(), raw.size()), n == 0);
            } else {
                // A byte order mark is dropped only at the very start of the file.
                QStringDecoder decoder(QStringDecoder::Utf8, n == 0 ? QStringDecoder::Flag::Stateless
                                                                    : QStringDecoder::Flag::Stateless |
                                                                          QStringDecoder::Flag::ConvertInitialBom);
                decoded = decoder(raw);
                ok = line(QStringView(decoded), n == 0);
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    }

private:
    template <typename View> bool line(View line, bool first) {
        if (first) {
            const QLatin1StringView headerPrefix(HeaderPrefix);
            if (!line.startsWith(headerPrefix)) {
                m_reason = QStringLiteral("the file does not start with \"%1\"")
                               .arg(QString::fromUtf8(EngineConfig::headerLine()));
                return false;
            }
            const QString rest = line.mid(headerPrefix.size()).toString();
            bool ok = false;
            const int version = rest.trimmed().toInt(&ok);
            if (!ok || version != EngineConfig::FormatVersion) {
                m_reason = QStringLiteral("format version %1 is not one this engine reads").arg(rest);
                return false;
            }
            return true;
        }
        if (line.trimmed().isEmpty() || startsWith(line, u';') || startsWith(line, u'#')) {
            return true;
        }
        if (startsWith(line, u'[')) {
            return section(line);
        }
        qsizetype pos = 0;
        bool quotedKey = false;
        if (startsWith(line, u'"')) {
            if (!readQuoted(line, pos, m_quotedKey, m_reason)) {
                return false;
            }
            if (pos >= line.size() || line.at(pos) != QLatin1Char('=')) {
                m_reason = QStringLiteral("a quoted name is not followed by \"=\"");
                return false;
            }
            quotedKey = true;
        } else {
            pos = indexOf(line, u'=');
            if (pos < 0) {
                return true; // a line this engine does not know: kept as it is
            }
        }
        const View k = line.left(pos);
        ++pos; // past '='
        bool quotedValue = false;
        if (pos < line.size() && line.at(pos) == QLatin1Char('"')) {
            if (!readQuoted(line, pos, m_quotedValue, m_reason)) {
                return false;
            }
            if (pos != line.size()) {
                m_reason = QStringLiteral("text after a quoted value");
                return false;
            }
            quotedValue = true;
        }
        if (!m_inSection) {
            m_reason = QStringLiteral("a setting outside any alias section");
            return false;
        }
        const View value = line.mid(pos);
        if (quotedKey && quotedValue) {
            m_setting(QStringView(m_quotedKey), QStringView(m_quotedValue));
        } else if (quotedKey) {
            m_setting(QStringView(m_quotedKey), value);
        } else if (quotedValue) {
            m_setting(k, QStringView(m_quotedValue));
        } else {
            m_setting(k, value);
        }
        return true;
    }

    template <typename View> bool section(View line) {
        qsizetype pos = 1;
        bool quoted = false;
        View name;
        if (line.size() > 1 && line.at(1) == QLatin1Char('"')) {
            if (!readQuoted(line, pos, m_quotedName, m_reason)) {
                return false;
            }
            if (pos >= line.size() || line.at(pos) != QLatin1Char(']')) {
                m_reason = QStringLiteral("a section name is not closed by \"]\"");
                return false;
            }
            ++pos;
            quoted = true;
        } else {
            const qsizetype close = indexOf(line, u']');
            if (close < 0) {
                m_reason = QStringLiteral("a section name is not closed by \"]\"");
                return false;
            }
            name = line.mid(1, close - 1);
            pos = close + 1;
        }
        if (!onlyBlanks(line, pos)) {
            m_reason = QStringLiteral("text after the section name");
            return false;
        }
        if (quoted ? m_quotedName.isEmpty() : name.isEmpty()) {
            m_reason = QStringLiteral("an empty alias name");
            return false;
        }
        const bool added = quoted ? m_section(QStringView(m_quotedName)) : m_section(name);
        if (!added) {
            m_reason =
                QStringLiteral("the alias \"%1\" appears a second time").arg(quoted ? m_quotedName : name.toString());
            return false;
        }
        m_inSection = true;
        return true;
    }

    OnSection& m_section;
    OnSetting& m_setting;
    QString& m_reason;
    bool m_inSection = false;
    QString m_quotedName; // buffers for quoted fields, reused from line to line
    QString m_quotedKey;
    QString m_quotedValue;
};

template <typename OnSection, typename OnSetting>
bool scan(const QByteArray& bytes, int& lineNo, QString& reason, OnSection section, OnSetting setting) {
    return Scanner<OnSection, OnSetting>(section, setting, reason).scan(bytes, lineNo);
}

} // namespace

QByteArray EngineConfig::headerLine() {
    return HeaderPrefix + QByteArray::number(FormatVersion);
}

QString EngineConfig::encodeField(const QString& text, Field field) {
    bool quote = !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
    if (field != Field::Value && !text.isEmpty()) {
        const QChar first = text.front();
        quote = quote || first == QLatin1Char(';') || first == QLatin1Char('#') || first == QLatin1Char('[');
    }
    for (qsizetype i = 0; i < text.size() && !quote; ++i) {
        const QChar c = text.at(i);
        quote = c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char('"') || isControl(c) ||
                c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                (c == QLatin1Char('\\') && i + 1 < text.size() && QStringLiteral("\"\\nrtu").contains(text.at(i + 1)));
    }
    if (!quote) {
        return text;
    }
    QString out = QStringLiteral("\"");
    BackslashEscape::append(out, text, {{u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\t', u't'}}, [](QChar c) {
        return isControl(c) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    out += QLatin1Char('"');
    return out;
}

bool EngineConfig::parse(const QByteArray& bytes, int& lineNo, QString& reason) {
    lineNo = 0;
    if (bytes.isEmpty()) {
        *this = EngineConfig();
        m_text = headerLine() + '\n';
        return true;
    }
    lineNo = firstInvalidLine(bytes);
    if (lineNo > 0) {
        reason = QStringLiteral("the line is not valid UTF-8");
        return false;
    }
    // Names on plain ASCII lines are kept as slices of `bytes`, which m_parsed keeps alive
    // unchanged until it is replaced along with the names.
    AliasNameSet names;
    // Room for about one name per '[': no growing on the way.
    names.reserve(countOf(bytes, '['));
    const bool valid = scan(
        bytes, lineNo, reason, [&](auto name) { return names.insert(name); }, [](auto, auto) {});
    if (!valid) {
        return false;
    }
    m_text = bytes;
    m_parsed = bytes;
    m_names = std::move(names);
    m_aliases.reset();
    return true;
}

const QList<Alias>& EngineConfig::aliases() const {
    if (!m_aliases) {
        QList<Alias> list;
        if (!m_names.isEmpty()) {
            // The text was checked when read, and what append() adds reads back exactly.
            int lineNo = 0;
            QString reason;
            scan(
                m_text, lineNo, reason,
                [&](auto name) {
                    list.append(Alias{name.toString(), {}, {}});
                    return true;
                },
                [&](auto k, auto value) {
                    Alias& current = list.last();
                    if (k == QLatin1String("TYPE") && current.type.isEmpty()) {
                        current.type = value.toString();
                    } else {
                        current.parameters.append({k.toString(), value.toString()});
                    }
                });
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
        m_names.insert(QStringView(alias.name));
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
