/*
 * Answers registry calls from one flat map with an entry for each key, looked up by a string made
 * of the root and the lowercased path. Writes go through createKey, which adds the parents too, so
 * a listing can find children by comparing prefixes. The reads first look at the failure that
 * breakReading sets, while writes ignore it and still change the map.
 */
#pragma once
// A registry store held in memory, for tests of the desktop side: keys compare without
// regard to case and keep the case they were created with, like the file store.

#include "registry/RegistryStore.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace brenmoor::test {

using namespace brenmoor::registry;

class MemoryRegistryStore : public RegistryStore {
public:
    brenmoor::core::Result<bool> keyExists(HKEY root, const QString& path) override {
        if (m_readFailure) {
            return brenmoor::core::fail(*m_readFailure);
        }
        return m_keys.count(id(root, path)) != 0;
    }

    brenmoor::core::Result<std::optional<QString>> readString(HKEY root, const QString& path,
                                                              const QString& name) override {
        if (m_readFailure) {
            return brenmoor::core::fail(*m_readFailure);
        }
        // A missing key and a missing value both give an empty optional with success, whereas a
        // stored empty string gives an optional that holds it.
        const auto key = m_keys.find(id(root, path));
        if (key == m_keys.end()) {
            return std::optional<QString>();
        }
        const auto value = key->second.values.find(name.toLower());
        if (value == key->second.values.end()) {
            return std::optional<QString>();
        }
        return std::optional<QString>(value->second);
    }

    brenmoor::core::Result<QStringList> subKeys(HKEY root, const QString& path) override {
        if (m_readFailure) {
            return brenmoor::core::fail(*m_readFailure);
        }
        // The closing backslash keeps siblings out: listing "Foo" must not match "foobar". At the
        // root the prefix is just the number and colon.
        const QString prefix = path.isEmpty() ? id(root, QString()) : id(root, path) + QLatin1Char('\\');
        QStringList out;
        for (const auto& [keyId, key] : m_keys) {
            // The size check skips the root's own entry, which equals the prefix, and the
            // backslash check skips grandchildren: under "foo\", "foo\bar" counts but
            // "foo\bar\baz" does not. A path that was never created gives an empty list, not a
            // failure.
            if (keyId.startsWith(prefix) && keyId.size() > prefix.size() && !keyId.mid(prefix.size()).contains('\\')) {
                out << key.name.section(QLatin1Char('\\'), -1);
            }
        }
        return out;
    }

    brenmoor::core::Result<> canWrite() override { return {}; }

    brenmoor::core::Result<> createKey(HKEY root, const QString& path) override {
        QString sofar;
        // "A\B\C" creates "A", "A\B" and "A\B\C" in turn; without the first two, subKeys could not
        // list the upper levels.
        for (const QString& part : path.split(QLatin1Char('\\'))) {
            sofar = sofar.isEmpty() ? part : sofar + QLatin1Char('\\') + part;
            Key& key = m_keys[id(root, sofar)];
            // Only a new entry has no name yet, so creating "foo" after "Foo" leaves the first
            // spelling in place.
            if (key.name.isEmpty()) {
                key.name = sofar;
            }
        }
        return {};
    }

    brenmoor::core::Result<> writeString(HKEY root, const QString& path, const QString& name,
                                         const QString& value) override {
        (void)createKey(root, path);
        m_keys[id(root, path)].values[name.toLower()] = value;
        return {};
    }

    // A store that cannot be read: every read fails with why.
    void breakReading(const QString& why) { m_readFailure = why; }

    // What the file-type registration writes for one extension.
    void registerType(const QString& extension, const QString& typeKey, const QString& description,
                      const QString& program, const QString& params = QStringLiteral("%1")) {
        (void)writeString(HKEY_CLASSES_ROOT, extension, QString(), typeKey);
        (void)writeString(HKEY_CLASSES_ROOT, typeKey, QString(), description);
        (void)writeString(HKEY_CLASSES_ROOT, typeKey + QStringLiteral("\\DefaultIcon"), QString(),
                          program + QStringLiteral(",0"));
        (void)writeString(HKEY_CLASSES_ROOT, typeKey + QStringLiteral("\\Shell\\Open\\Command"), QString(),
                          QLatin1Char('"') + program + QStringLiteral("\" \"") + params + QLatin1Char('"'));
    }

private:
    struct Key {
        // The whole path as first created; subKeys shows only its last part.
        QString name;
        std::map<QString, QString> values;
    };
    static QString id(HKEY root, const QString& path) {
        // The colon ends the root's number, so a listing at root 1 cannot pick up keys of root 12.
        return QString::number(root) + QLatin1Char(':') + (path.isEmpty() ? QString() : path.toLower());
    }
    std::map<QString, Key> m_keys;
    std::optional<QString> m_readFailure;
};

} // namespace brenmoor::test
