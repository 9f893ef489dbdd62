#pragma once
// The registry's keys and values as one REGEDIT4 text: parsing, lookup and serialising.
// Key and value names compare without regard to letter case and keep the case they were
// created with. A file read keeps its order of keys and values and its comment and blank
// lines; a key or value added goes right after the one that sorts just before it, so a
// file built here is sorted and equal content gives equal bytes.

#include "core/Result.h"
#include "registry/RegistryKeys.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace brenmoor::registry {

class RegFile {
public:
    struct Value {
        QString name;         // empty = the key's default value
        QString data;         // the text of a string value, or the raw text after "=" of another type
        bool isString = true; // false: dword:, hex: and the like, kept as they were found
        QStringList lines;    // the comment and blank lines before it, as read
        bool operator==(const Value&) const = default;
    };

    struct Key {
        HKEY root = 0;
        QString path; // from the root, "\" between names, the case it was created with
        std::vector<Value> values;
        QStringList lines; // the comment and blank lines before its [key] line, as read
        bool operator==(const Key&) const = default;
    };

    // Parses a whole file. An empty file is an empty registry. A failure reads
    // "line N: reason" (the caller adds the file's name).
    brenmoor::core::Result<> parse(const QByteArray& bytes);
    // What parse() read comes back as it was, except that key and value lines take this
    // class's spelling (root names in full, no blanks around "=", raw data joined into one
    // line) and a key missing above another is added before it; a file serialised here
    // comes back byte for byte.
    QByteArray serialize() const;

    // The same keys, values and lines in the same order.
    bool operator==(const RegFile&) const = default;

    // Fails with the reason when a key path cannot name a key (empty names, characters a
    // .reg line or UTF-8 cannot hold). An empty path is the root itself.
    static brenmoor::core::Result<> checkPath(const QString& path);
    // Fails with the reason when a text cannot be stored in the file (NUL, half of a
    // surrogate pair).
    static brenmoor::core::Result<> checkText(const QString& text);

    const Key* find(HKEY root, const QString& path) const;
    bool contains(HKEY root, const QString& path) const { return find(root, path) != nullptr; }
    // The key's own value, or nullptr.
    static const Value* findValue(const Key& key, const QString& name);
    // The names of the direct subkeys, ordered by name without regard to case.
    QStringList subKeys(HKEY root, const QString& path) const;

    // Creates the key and every missing key along its path; the path must be valid.
    void createKey(HKEY root, const QString& path) { ensureKey(root, path); }
    // Sets a string value, creating the key when missing.
    void setString(HKEY root, const QString& path, const QString& name, const QString& value);
    // Whether setString with these arguments would change nothing.
    bool holdsString(HKEY root, const QString& path, const QString& name, const QString& value) const;

    std::size_t keyCount() const { return m_keys.size(); }

private:
    // The map's order: root, then path names case-folded with "\" sorting before every
    // other character, so that a key's subkeys follow it directly.
    static QString orderKey(HKEY root, const QString& path);
    // The key, created with every missing key along its path when needed, each right after
    // the key that sorts just before it.
    Key& ensureKey(HKEY root, const QString& path);
    // Adds a value after the one sorting before it: the default value first, then by name.
    static void insertValue(Key& key, Value value);
    // Adds the keys missing above the keys of a file just read, each before its first subkey.
    void addMissingParents();

    std::map<QString, Key> m_keys;     // by orderKey()
    std::vector<QString> m_order;      // the orderKey() of every key, in the file's order
    QStringList m_endLines{QString()}; // the comment and blank lines after the last key
};

} // namespace brenmoor::registry
