#pragma once
// The engine's configuration file: a first line naming the format and its version, then
// one INI section per alias ("TYPE=" and its parameters in order). What a save adds is
// appended to the text as read, so comments and lines this engine does not know survive.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace brenmoor::engine {

struct Alias {
    QString name;
    QString type;
    QList<QPair<QString, QString>> parameters;
};

class EngineConfig {
public:
    static constexpr int FormatVersion = 1;
    // The first line of every file this engine writes.
    static QByteArray headerLine();

    // Parses a whole file; an empty text is an empty configuration. On failure returns
    // false with lineNo (1-based) and reason set, and leaves this object unchanged.
    bool parse(const QByteArray& bytes, int& lineNo, QString& reason);

    const QList<Alias>& aliases() const { return m_aliases; }
    // Letter case is ignored (É and é are the same letter).
    bool contains(const QString& name) const { return m_index.contains(key(name)); }
    // Appends a section; the name must not be taken.
    void append(const Alias& alias);
    // The file's text, header included.
    QByteArray bytes() const;

    // How a name or a value is written: as it is when that reads back exactly, else
    // quoted with backslash escapes.
    enum class Field { SectionName, Key, Value };
    static QString encodeField(const QString& text, Field field);

    static QString key(const QString& name) { return name.toCaseFolded(); }

private:
    QByteArray m_text; // as read (or the header alone), then what was appended
    QList<Alias> m_aliases;
    QHash<QString, qsizetype> m_index; // case-folded name -> position in m_aliases
};

} // namespace brenmoor::engine
