#pragma once
// The engine's configuration file as text: a first line naming the format and its version,
// then one INI section per alias ("TYPE=" and its parameters in order). Aliases are added
// and removed in the text as read, so comments and lines this engine does not know stay
// byte for byte.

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

    // The value of the first parameter with exactly this key, or an empty text.
    QString parameter(const QString& key) const {
        for (const auto& [k, value] : parameters) {
            if (k == key) {
                return value;
            }
        }
        return {};
    }

    bool operator==(const Alias&) const = default;
};

class EngineConfig {
public:
    // An empty configuration: the header line alone.
    EngineConfig();

    // Parses a whole file; an empty text is an empty configuration. A failure's message
    // names the line and the reason ("line 3: a string without its closing quote"), as does its
    // line() apart; its code is status::InvalidConfigFile, and this object stays unchanged.
    core::Result<> parse(const QByteArray& bytes);

    // The file's text, header included.
    const QByteArray& bytes() const { return m_text; }

    // Every alias with its type and parameters, in the file's order. Parsing keeps only the
    // names (all that adding and removing need), so this reads the text again.
    QList<Alias> aliases() const;
    // The alias that name means, as contains() decides.
    std::optional<Alias> alias(QStringView name) const;
    // Letter case is ignored (É and é are the same letter).
    bool contains(QStringView name) const { return m_names.contains(key(name)); }

    // What the engine holds as an alias: a name and a driver type, neither empty nor with
    // control characters, and parameters that neither set TYPE nor name one key twice.
    // A failure's code is status::InvalidParameter.
    static core::Result<> check(const Alias& alias);

    // Appends the alias's section; its name must not be taken.
    void append(const Alias& alias);
    // Room for this many more bytes of sections, so that appending them copies nothing: a
    // text that still shares the bytes it was parsed from becomes this object's own now.
    void reserve(qsizetype bytes) { m_text.reserve(m_text.size() + bytes); }
    // Removes the section of the alias that name means: its header line through the line
    // before the next section's header. False when there is no such alias.
    bool remove(QStringView name);

    // The form in which names are compared: case-folded.
    static QString key(QStringView name);

private:
    QByteArray m_text;     // as read (or the header alone), with what was added or removed since
    QSet<QString> m_names; // the key of every alias in m_text
};

} // namespace brenmoor::engine
