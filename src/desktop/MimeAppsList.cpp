/*
 * Edits mimeapps.list line by line, without turning it into a model that would lose comments or
 * order. parse() cuts the text into lines that remember their own endings, list() and setList()
 * find a type's line by walking the groups, and bytes() joins the lines again. makeDefault() and
 * addAssociation() are built on that pair, and setList() is where a change gets noted.
 */
#include "desktop/MimeAppsList.h"

#include <QStringDecoder>

namespace brenmoor::desktop {

namespace {
// Drops the empty part that a closing semicolon leaves: "a.desktop;b.desktop;" gives two IDs, not
// three.
QStringList splitIds(const QString& value) {
    QStringList ids;
    for (const QString& part : value.split(QLatin1Char(';'))) {
        const QString id = part.trimmed();
        if (!id.isEmpty()) {
            ids << id;
        }
    }
    return ids;
}

// Empty when the line starts no group.
QString groupName(const QString& text) {
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        return t.mid(1, t.size() - 2);
    }
    return {};
}

// Empty for comments and other lines.
QString keyOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('['))) {
        return {};
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : t.left(eq).trimmed();
}

} // namespace

// A failure leaves no lines behind, so bytes() would then be empty and must not be written over
// the file.
core::Result<> MimeAppsList::parse(const QByteArray& bytes) {
    m_lines.clear();
    m_changed = false;
    if (bytes.contains('\0')) {
        return core::fail(QStringLiteral("it holds binary data"));
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        return core::fail(QStringLiteral("it is not UTF-8 text"));
    }
    if (text.isEmpty()) {
        return {};
    }
    m_finalNewline = text.endsWith(QLatin1Char('\n'));
    QStringList raw = text.split(QLatin1Char('\n'));
    // "A\nB\n" splits into "A", "B" and an empty part; keeping that part would add a blank line at
    // the end on writing.
    if (m_finalNewline) {
        raw.removeLast();
    }
    for (QString& t : raw) {
        Line line;
        // The ending is kept for each line, so a file with mixed endings comes back as it was.
        if (t.endsWith(QLatin1Char('\r'))) {
            t.chop(1);
            line.crlf = true;
        }
        line.text = t;
        m_lines.push_back(std::move(line));
    }
    return {};
}

QByteArray MimeAppsList::bytes() const {
    QString out;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].text;
        if (m_lines[i].crlf) {
            out += QLatin1Char('\r');
        }
        if (i + 1 < m_lines.size() || m_finalNewline) {
            out += QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

// A later line for the type replaces what an earlier one gave, even when the later one is empty.
// Groups that appear twice under one name are read as one.
QStringList MimeAppsList::list(const QString& group, const QString& type) const {
    QString current;
    QStringList found;
    for (const Line& line : m_lines) {
        const QString g = groupName(line.text);
        if (!g.isEmpty()) {
            current = g;
            continue;
        }
        if (current == group && keyOf(line.text) == type) {
            found = splitIds(line.text.mid(line.text.indexOf(QLatin1Char('=')) + 1));
        }
    }
    return found;
}

void MimeAppsList::setList(const QString& group, const QString& type, const QStringList& ids) {
    // This early return keeps an unchanged file from being written, as m_changed stays false. The
    // order of the IDs counts: "a;b" and "b;a" differ.
    if (list(group, type) == ids) {
        return;
    }
    const QString newText = type + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';');
    // The last line for the type is the one readers use; the end of the last group of that
    // name (before blank lines that separate it from the next) is where a new line goes.
    std::vector<std::size_t> keyLines; // every line for the type; the last one counts
    std::ptrdiff_t groupEnd = -1;
    QString current;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const QString g = groupName(m_lines[i].text);
        if (!g.isEmpty()) {
            current = g;
            if (g == group) {
                // The header itself counts as the end at first, so a group without entries gets
                // its new line right below the header.
                groupEnd = static_cast<std::ptrdiff_t>(i);
            }
            continue;
        }
        if (current != group) {
            continue;
        }
        // Blank lines do not move the end: with the header at 4, an entry at 5 and a blank at 6,
        // the end is 5 and a new line goes in at 6, ahead of the blank.
        if (!m_lines[i].text.trimmed().isEmpty()) {
            groupEnd = static_cast<std::ptrdiff_t>(i);
        }
        if (keyOf(m_lines[i].text) == type) {
            keyLines.push_back(i);
        }
    }
    // New lines take the ending of the first line, so a file with CRLF endings does not become a
    // mixed one.
    const bool crlf = !m_lines.empty() && m_lines.front().crlf;
    m_changed = true;
    if (!keyLines.empty()) {
        if (ids.isEmpty()) {
            // Every line for the type goes: removing the last alone would let an earlier one count.
            for (auto it = keyLines.rbegin(); it != keyLines.rend(); ++it) {
                m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        } else {
            // Only the text is replaced, so the line keeps its ending and its place.
            m_lines[keyLines.back()].text = newText;
        }
        return;
    }
    if (ids.isEmpty()) {
        return;
    }
    if (groupEnd >= 0) {
        m_lines.insert(m_lines.begin() + groupEnd + 1, Line{newText, crlf});
        return;
    }
    if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty()) {
        m_lines.push_back(Line{QString(), crlf});
    }
    m_lines.push_back(Line{QLatin1Char('[') + group + QLatin1Char(']'), crlf});
    m_lines.push_back(Line{newText, crlf});
    m_finalNewline = true;
}

void MimeAppsList::makeDefault(const QString& type, const QString& desktopId) {
    for (const char* group : {defaultGroup, addedGroup}) {
        QStringList ids = list(QLatin1String(group), type);
        // Removing before prepending avoids a duplicate and keeps the others in order: "a;b;us"
        // becomes "us;a;b". An entry that is already first gives the same list, and setList() then
        // does nothing.
        ids.removeAll(desktopId);
        ids.prepend(desktopId);
        setList(QLatin1String(group), type, ids);
    }
    QStringList removed = list(QLatin1String(removedGroup), type);
    // Without this the application would stand under both the added and the removed associations.
    // If it was the only ID there, the empty list makes setList() delete the line.
    if (removed.removeAll(desktopId) > 0) {
        setList(QLatin1String(removedGroup), type, removed);
    }
}

void MimeAppsList::addAssociation(const QString& type, const QString& desktopId) {
    if (list(QLatin1String(removedGroup), type).contains(desktopId)) {
        return;
    }
    QStringList ids = list(QLatin1String(addedGroup), type);
    if (!ids.contains(desktopId)) {
        ids << desktopId;
        setList(QLatin1String(addedGroup), type, ids);
    }
}

} // namespace brenmoor::desktop
