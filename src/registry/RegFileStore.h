#pragma once
// The registry store of this platform: every root in one REGEDIT4 text file. Each read and
// each change looks at the file as it stands (a parsed copy serves while the bytes are the
// same); a change is made under the file's lock on a fresh read and replaces the file
// whole, and a change that is already in place neither locks nor writes.

#include "core/AtomicFile.h"
#include "registry/RegFile.h"
#include "registry/RegistryStore.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

namespace brenmoor::registry {

class RegFileStore : public RegistryStore {
public:
    // ops: the file operations its writes go through (the system's unless given).
    explicit RegFileStore(QString path, std::shared_ptr<core::AtomicFile::Ops> ops = nullptr);

    const QString& path() const { return m_file.path(); }

    brenmoor::core::Result<bool> keyExists(HKEY root, const QString& path) override;

    brenmoor::core::Result<> canWrite() override;
    brenmoor::core::Result<> createKey(HKEY root, const QString& path) override;
    brenmoor::core::Result<> writeString(HKEY root, const QString& path, const QString& name,
                                         const QString& value) override;

private:
    // Brings the parsed copy up to date with the file.
    brenmoor::core::Result<> refresh();
    // Adopts bytes read from the file: parses them unless they are what the copy came from.
    brenmoor::core::Result<> adopt(const QByteArray& bytes);
    // Makes a change. inPlace tells whether the content already holds it; apply makes it on
    // the parsed copy.
    brenmoor::core::Result<> change(const std::function<bool(const RegFile&)>& inPlace,
                                    const std::function<void(RegFile&)>& apply);
    // Refuses what the file cannot hold: an unknown root, a key path that names no key, a
    // text with a NUL in it.
    brenmoor::core::Result<> check(HKEY root, const QString& path, std::initializer_list<QString> texts = {}) const;
    // A failure that names the file.
    brenmoor::core::Error inFile(const QString& why) const;

    brenmoor::core::AtomicFile m_file;
    RegFile m_data;
    QByteArray m_bytes;    // what m_data was parsed from or serialised to
    bool m_loaded = false; // m_data matches m_bytes
};

} // namespace brenmoor::registry
