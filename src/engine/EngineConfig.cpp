#include "engine/EngineConfig.h"

#include "core/BackslashEscape.h"

#include <QStringDecoder>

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
            const ushort code = text.mid(pos, 4).toUShort(&ok, 16);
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

bool onlyBlanks(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (!isBlank(text.at(i))) {
            return false;
        }
    }
    return true;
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
    QList<Alias> aliases;
    QHash<QString, qsizetype> index;
    lineNo = 0;
    if (bytes.isEmpty()) {
        m_text = headerLine() + '\n';
        m_aliases.clear();
        m_index.clear();
        return true;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString all = decoder(bytes);
    if (decoder.hasError()) {
        // Find the line for the message; only on this path is the file decoded twice.
        const QList<QByteArray> raw = bytes.split('\n');
        for (qsizetype n = 0; n < raw.size(); ++n) {
            QStringDecoder lineDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = lineDecoder(raw.at(n));
            if (lineDecoder.hasError()) {
                lineNo = static_cast<int>(n + 1);
                break;
            }
        }
        reason = QStringLiteral("the line is not valid UTF-8");
        return false;
    }
    Alias* current = nullptr;
    const QLatin1String headerPrefix(HeaderPrefix);
    qsizetype start = 0;
    for (qsizetype n = 0; start <= all.size(); ++n) {
        lineNo = static_cast<int>(n + 1);
        qsizetype stop = all.indexOf(QLatin1Char('\n'), start);
        if (stop < 0) {
            stop = all.size();
        }
        QStringView line = QStringView(all).mid(start, stop - start);
        start = stop + 1;
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (n == 0) {
            if (!line.startsWith(headerPrefix)) {
                reason = QStringLiteral("the file does not start with \"%1\"").arg(QString::fromUtf8(headerLine()));
                return false;
            }
            const QStringView rest = line.mid(headerPrefix.size());
            bool ok = false;
            const int version = rest.trimmed().toInt(&ok);
            if (!ok || version != FormatVersion) {
                reason = QStringLiteral("format version %1 is not one this engine reads").arg(rest.toString());
                return false;
            }
            continue;
        }
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            QString name;
            qsizetype pos = 1;
            if (line.size() > 1 && line.at(1) == QLatin1Char('"')) {
                if (!readQuoted(line, pos, name, reason)) {
                    return false;
                }
                if (pos >= line.size() || line.at(pos) != QLatin1Char(']')) {
                    reason = QStringLiteral("a section name is not closed by \"]\"");
                    return false;
                }
                ++pos;
            } else {
                const qsizetype close = line.indexOf(QLatin1Char(']'));
                if (close < 0) {
                    reason = QStringLiteral("a section name is not closed by \"]\"");
                    return false;
                }
                name = line.mid(1, close - 1).toString();
                pos = close + 1;
            }
            if (!onlyBlanks(line, pos)) {
                reason = QStringLiteral("text after the section name");
                return false;
            }
            if (name.isEmpty()) {
                reason = QStringLiteral("an empty alias name");
                return false;
            }
            if (index.contains(key(name))) {
                reason = QStringLiteral("the alias \"%1\" appears a second time").arg(name);
                return false;
            }
            index.insert(key(name), aliases.size());
            aliases.append(Alias{name, {}, {}});
            current = &aliases.last();
            continue;
        }
        QString k;
        qsizetype pos = 0;
        if (line.startsWith(QLatin1Char('"'))) {
            if (!readQuoted(line, pos, k, reason)) {
                return false;
            }
            if (pos >= line.size() || line.at(pos) != QLatin1Char('=')) {
                reason = QStringLiteral("a quoted name is not followed by \"=\"");
                return false;
            }
        } else {
            pos = line.indexOf(QLatin1Char('='));
            if (pos < 0) {
                continue; // a line this engine does not know: kept as it is
            }
            k = line.left(pos).toString();
        }
        ++pos; // past '='
        QString value;
        if (pos < line.size() && line.at(pos) == QLatin1Char('"')) {
            if (!readQuoted(line, pos, value, reason)) {
                return false;
            }
            if (pos != line.size()) {
                reason = QStringLiteral("text after a quoted value");
                return false;
            }
        } else {
            value = line.mid(pos).toString();
        }
        if (!current) {
            reason = QStringLiteral("a setting outside any alias section");
            return false;
        }
        if (k == QLatin1String("TYPE") && current->type.isEmpty()) {
            current->type = value;
        } else {
            current->parameters.append({k, value});
        }
    }
    m_text = bytes;
    m_aliases = std::move(aliases);
    m_index = std::move(index);
    return true;
}

void EngineConfig::append(const Alias& alias) {
    if (m_text.isEmpty()) {
        m_text = headerLine() + '\n';
    }
    QString section;
    if (!m_text.endsWith('\n')) {
        section += QLatin1Char('\n');
    }
    // A blank line between sections, as people write them.
    if (!m_aliases.isEmpty() || m_text.count('\n') > 1) {
        section += QLatin1Char('\n');
    }
    section += QLatin1Char('[') + encodeField(alias.name, Field::SectionName) + QStringLiteral("]\n");
    section += QStringLiteral("TYPE=") + encodeField(alias.type, Field::Value) + QLatin1Char('\n');
    for (const auto& [k, v] : alias.parameters) {
        section += encodeField(k, Field::Key) + QLatin1Char('=') + encodeField(v, Field::Value) + QLatin1Char('\n');
    }
    m_text += section.toUtf8();
    m_index.insert(key(alias.name), m_aliases.size());
    m_aliases.append(alias);
}

QByteArray EngineConfig::bytes() const {
    return m_text.isEmpty() ? headerLine() + '\n' : m_text;
}

} // namespace brenmoor::engine
