#include "registry/RegFileStore.h"

#include <QDir>

namespace brenmoor::registry {

using brenmoor::core::AtomicFile;
using brenmoor::core::Error;
using brenmoor::core::fail;
using brenmoor::core::Result;

RegFileStore::RegFileStore(QString path, std::shared_ptr<AtomicFile::Ops> ops)
    : m_file(std::move(path), std::move(ops)) {}

Error RegFileStore::inFile(const QString& why) const {
    return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path()), why));
}

Result<> RegFileStore::check(HKEY root, const QString& path, std::initializer_list<QString> texts) const {
    if (brenmoor::registry::rootName(root).isEmpty()) {
        return inFile(QStringLiteral("unknown root key"));
    }
    if (const Result<> valid = RegFile::checkPath(path); !valid) {
        return inFile(valid.error().message());
    }
    for (const QString& text : texts) {
        if (const Result<> valid = RegFile::checkText(text); !valid) {
            return inFile(valid.error().message());
        }
    }
    return {};
}

Result<> RegFileStore::adopt(const QByteArray& bytes) {
    if (m_loaded && (bytes.isSharedWith(m_bytes) || bytes == m_bytes)) {
        return {};
    }
    m_loaded = false;
    if (const Result<> parsed = m_data.parse(bytes); !parsed) {
        return inFile(parsed.error().message());
    }
    m_bytes = bytes;
    m_loaded = true;
    return {};
}

Result<> RegFileStore::refresh() {
    const Result<AtomicFile::Snapshot> snap = m_file.read();
    if (!snap) {
        return snap.error();
    }
    return adopt(snap.value().bytes);
}

Result<> RegFileStore::change(const std::function<bool(const RegFile&)>& inPlace,
                              const std::function<void(RegFile&)>& apply) {
    bool applied = false;
    const Result<bool> result = m_file.update(
        [&](const AtomicFile::Snapshot& snap) {
            if (const Result<> parsed = adopt(snap.bytes); !parsed) {
                return AtomicFile::Edit::fail(parsed.error().message());
            }
            if (inPlace(m_data)) {
                return AtomicFile::Edit::keep();
            }
            apply(m_data);
            applied = true;
            m_bytes = m_data.serialize();
            return AtomicFile::Edit::write(m_bytes);
        },
        AtomicFile::Look::FirstWithoutLock);
    if (!result.ok()) {
        if (applied) {
            m_loaded = false; // the copy holds a change the file does not
        }
        return result.error();
    }
    return {};
}

Result<bool> RegFileStore::keyExists(HKEY root, const QString& path) {
    if (const Result<> current = refresh(); !current) {
        return current.error();
    }
    return m_data.contains(root, path);
}

Result<std::optional<QString>> RegFileStore::readString(HKEY root, const QString& path, const QString& name) {
    if (const Result<> current = refresh(); !current) {
        return current.error();
    }
    const RegFile::Key* key = m_data.find(root, path);
    const RegFile::Value* value = key != nullptr ? RegFile::findValue(*key, name) : nullptr;
    if (value == nullptr || !value->isString) {
        return std::optional<QString>();
    }
    return std::optional<QString>(value->data);
}

Result<QStringList> RegFileStore::subKeys(HKEY root, const QString& path) {
    if (const Result<> current = refresh(); !current) {
        return current.error();
    }
    return m_data.subKeys(root, path);
}

Result<> RegFileStore::canWrite() {
    return m_file.canWrite();
}

Result<> RegFileStore::createKey(HKEY root, const QString& path) {
    if (Result<> valid = check(root, path); !valid) {
        return valid;
    }
    return change([&](const RegFile& data) { return path.isEmpty() || data.contains(root, path); },
                  [&](RegFile& data) { data.createKey(root, path); });
}

Result<> RegFileStore::writeString(HKEY root, const QString& path, const QString& name, const QString& value) {
    if (Result<> valid = check(root, path, {name, value}); !valid) {
        return valid;
    }
    return change([&](const RegFile& data) { return data.holdsString(root, path, name, value); },
                  [&](RegFile& data) { data.setString(root, path, name, value); });
}

} // namespace brenmoor::registry
