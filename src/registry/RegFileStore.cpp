#include "registry/RegFileStore.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace brenmoor::registry {

using brenmoor::core::AtomicFile;
using brenmoor::core::Error;
using brenmoor::core::fail;
using brenmoor::core::Result;

RegFileStore::RegFileStore(QString path, std::shared_ptr<AtomicFile::Ops> ops)
    : m_file(std::move(path), std::move(ops)) {}

RegFileStore::Stamp RegFileStore::stampOf(const QString& path) {
    Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return s;
    }
    s.exists = true;
    s.size = static_cast<long long>(st.st_size);
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.device = static_cast<unsigned long long>(st.st_dev);
    return s;
}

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
    if (m_loaded && bytes == m_bytes) {
        m_parseError.reset();
        return {};
    }
    m_loaded = false;
    if (const Result<> parsed = m_data.parse(bytes); !parsed) {
        m_data.clear();
        m_bytes.clear();
        m_parseError = inFile(parsed.error().message());
        return *m_parseError;
    }
    m_parseError.reset();
    m_bytes = bytes;
    m_loaded = true;
    return {};
}

Result<> RegFileStore::refresh() {
    // The stamp is taken before the read: a file replaced in between then only costs
    // another read later, never a stale copy.
    const Stamp now = stampOf(path());
    if (m_stampKnown && now == m_stamp) {
        return m_parseError ? Result<>(*m_parseError) : Result<>();
    }
    const Result<AtomicFile::Snapshot> snap = m_file.read();
    if (!snap) {
        m_loaded = false;
        m_stampKnown = false;
        m_data.clear();
        return snap.error();
    }
    m_stamp = now;
    m_stampKnown = true;
    return adopt(snap.value().bytes);
}

Result<> RegFileStore::change(const std::function<bool(const RegFile&)>& inPlace,
                              const std::function<void(RegFile&)>& apply) {
    if (refresh() && inPlace(m_data)) {
        return {};
    }
    bool applied = false;
    const Result<bool> result = m_file.update([&](const AtomicFile::Snapshot& snap) {
        // Under the lock nobody else replaces the file, so this stamp belongs to snap.
        const Stamp now = stampOf(path());
        const Result<> parsed = adopt(snap.bytes);
        m_stamp = now;
        m_stampKnown = true;
        if (!parsed) {
            return AtomicFile::Edit::fail(parsed.error().message());
        }
        if (inPlace(m_data)) {
            return AtomicFile::Edit::keep();
        }
        apply(m_data);
        applied = true;
        m_bytes = m_data.serialize();
        m_stampKnown = false; // the file is replaced once this returns
        return AtomicFile::Edit::write(m_bytes);
    });
    if (!result.ok()) {
        if (applied) {
            // The copy holds a change the file does not: read it again next time.
            m_loaded = false;
            m_stampKnown = false;
        }
        return result.error();
    }
    return {};
}

Result<> RegFileStore::readable() {
    return refresh();
}

bool RegFileStore::keyExists(HKEY root, const QString& path) {
    return refresh() && m_data.contains(root, path);
}

std::optional<QString> RegFileStore::readString(HKEY root, const QString& path, const QString& name) {
    if (!refresh()) {
        return std::nullopt;
    }
    const RegFile::Key* key = m_data.find(root, path);
    if (key == nullptr) {
        return std::nullopt;
    }
    const RegFile::Value* value = RegFile::findValue(*key, name);
    if (value == nullptr || !value->isString) {
        return std::nullopt;
    }
    return value->data;
}

QStringList RegFileStore::subKeys(HKEY root, const QString& path) {
    return refresh() ? m_data.subKeys(root, path) : QStringList();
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
