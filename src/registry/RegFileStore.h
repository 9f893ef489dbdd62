#pragma once
// The registry store of this platform: every root in one REGEDIT4 text file. Reads come
// from a parsed copy that is refreshed when the file's size, time or identity changes;
// each change is made under the file's lock on a fresh read and replaces the file whole,
// and a change that is already in place neither locks nor writes.

#include "core/AtomicFile.h"
#include "registry/RegFile.h"
#include "registry/RegistryStore.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace brenmoor::registry {

class RegFileStore : public RegistryStore {
public:
    // ops: the file operations its writes go through (the system's unless given).
    explicit RegFileStore(QString path, std::shared_ptr<core::AtomicFile::Ops> ops = nullptr);

    const QString& path() const { return m_file.path(); }

    bool keyExists(HKEY root, const QString& path) override;
    std::optional<QString> readString(HKEY root, const QString& path, const QString& name) override;
    QStringList subKeys(HKEY root, const QString& path) override;
    brenmoor::core::Result<> readable() override;

    brenmoor::core::Result<> canWrite() override;
    brenmoor::core::Result<> createKey(HKEY root, const QString& path) override;
    brenmoor::core::Result<> writeString(HKEY root, const QString& path, const QString& name,
                                         const QString& value) override;

private:
    // The file's identity and state when it was last read: a rename or a rewrite changes it.
    struct Stamp {
        bool exists = false;
        long long size = -1;
        long long mtimeNs = -1;
        unsigned long long inode = 0;
        unsigned long long device = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);

    // Brings the parsed copy up to date with the file.
    brenmoor::core::Result<> refresh();
    // Makes a change under the file's lock. inPlace tells whether the content already holds
    // it; apply makes it on the parsed copy.
    brenmoor::core::Result<> change(const std::function<bool(const RegFile&)>& inPlace,
                                    const std::function<void(RegFile&)>& apply);
    // Refuses what the file cannot hold: an unknown root, a key path that names no key, a
    // text with a NUL in it.
    brenmoor::core::Result<> check(HKEY root, const QString& path, std::initializer_list<QString> texts = {}) const;
    // A failure that names the file.
    brenmoor::core::Error inFile(const QString& why) const;
    // Adopts bytes read from the file: parses them unless they are what the copy came from.
    brenmoor::core::Result<> adopt(const QByteArray& bytes);

    brenmoor::core::AtomicFile m_file;
    RegFile m_data;
    QByteArray m_bytes;    // what m_data was parsed from or serialised to
    bool m_loaded = false; // m_data matches m_bytes
    bool m_stampKnown = false;
    Stamp m_stamp;                                     // the file as it stood when m_bytes were read
    std::optional<brenmoor::core::Error> m_parseError; // while the file on disk cannot be parsed
};

} // namespace brenmoor::registry
