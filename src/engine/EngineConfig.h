#pragma once
// The engine's configuration file: a first line naming the format and its version, then
// one INI section per alias ("TYPE=" and its parameters in order). What a save adds is
// appended to the text as read, so comments and lines this engine does not know survive.

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <optional>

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

    // Parses a whole file; an empty text is an empty configuration. A failure's message
    // names the line and the reason ("line 3: a quoted text is not closed"), its code is
    // status::InvalidConfigFile, and this object stays unchanged.
    core::Result<> parse(const QByteArray& bytes);

    // Every alias with its settings. Loading keeps only the names (all an add and a save
    // need), so the first call reads the text again in full.
    const QList<Alias>& aliases() const;
    // Letter case is ignored (É and é are the same letter).
    bool contains(QStringView name) const { return m_names.contains(key(name)); }
    // Appends a section; the name must not be taken.
    void append(const Alias& alias);
    // The file's text with sections for more appended, leaving this object as it is; the
    // names must not be taken. commit() then makes it this configuration's text.
    QByteArray bytesWith(const QList<Alias>& more) const;
    void commit(const QByteArray& text, const QList<Alias>& added);
    // The file's text, header included.
    QByteArray bytes() const;

    // How a name or a value is written: as it is when that reads back exactly, else
    // quoted with backslash escapes.
    enum class Field { SectionName, Key, Value };
    static QString encodeField(const QString& text, Field field);

    // The form in which names are compared: case-folded.
    static QString key(QStringView name);

private:
    QByteArray m_text;                             // as read (or the header alone), then what was appended
    QSet<QString> m_names;                         // the key of every alias in m_text
    mutable std::optional<QList<Alias>> m_aliases; // read from m_text when first asked for
};

} // namespace brenmoor::engine
