#include "registry/RegFileStore.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using brenmoor::core::AtomicFile;

RegFileStore::RegFileStore(QString path) : m_file(std::move(path)) {}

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

bool RegFileStore::fail(const QString& error) {
    m_lastError = error;
    return false;
}

bool RegFileStore::adopt(const QByteArray& bytes, QString& error) {
    if (m_loaded && bytes == m_bytes) {
        return true;
    }
    m_loaded = false;
    QString why;
    if (!m_data.parse(bytes, why)) {
        m_data.clear();
        m_bytes.clear();
        error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path()), why);
        return false;
    }
    m_bytes = bytes;
    m_loaded = true;
    return true;
}

bool RegFileStore::refreshLocked() {
    // The stamp is taken before the read: a file replaced in between then only costs
    // another read later, never a stale copy.
    const Stamp now = stampOf(path());
    if (m_stampKnown && now == m_stamp) {
        return m_parseError.isEmpty() ? true : fail(m_parseError);
    }
    const brenmoor::core::Result<AtomicFile::Snapshot> snap = m_file.read();
    if (!snap) {
        m_loaded = false;
        m_stampKnown = false;
        m_data.clear();
        return fail(snap.error().message());
    }
    m_stamp = now;
    m_stampKnown = true;
    QString error;
    if (!adopt(snap->bytes, error)) {
        m_parseError = error;
        return fail(error);
    }
    m_parseError.clear();
    return true;
}

bool RegFileStore::refresh() {
    const std::lock_guard guard(m_mutex);
    return refreshLocked();
}

bool RegFileStore::change(const std::function<bool(const RegFile&)>& inPlace,
                          const std::function<void(RegFile&)>& apply) {
    const std::lock_guard guard(m_mutex);
    if (refreshLocked() && inPlace(m_data)) {
        return true;
    }
    bool applied = false;
    const brenmoor::core::Result<bool> result = m_file.update([&](const AtomicFile::Snapshot& snap) {
        // Under the lock nobody else replaces the file, so this stamp belongs to snap.
        const Stamp now = stampOf(path());
        QString error;
        const bool parsed = adopt(snap.bytes, error);
        m_stamp = now;
        m_stampKnown = true;
        if (!parsed) {
            m_parseError = error;
            return AtomicFile::Edit::fail(error);
        }
        m_parseError.clear();
        if (inPlace(m_data)) {
            return AtomicFile::Edit::keep();
        }
        apply(m_data);
        applied = true;
        m_bytes = m_data.serialize();
        m_stampKnown = false; // the file is replaced once this returns
        return AtomicFile::Edit::write(m_bytes);
    });
    if (!result) {
        if (applied) {
            // The copy holds a change the file does not: read it again next time.
            m_loaded = false;
            m_stampKnown = false;
        }
        return fail(result.error().message());
    }
    return true;
}

bool RegFileStore::keyExists(HKEY root, const QString& path) {
    const std::lock_guard guard(m_mutex);
    return refreshLocked() && m_data.contains(root, path);
}

std::optional<QString> RegFileStore::readString(HKEY root, const QString& path, const QString& name) {
    const std::lock_guard guard(m_mutex);
    if (!refreshLocked()) {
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
    const std::lock_guard guard(m_mutex);
    return refreshLocked() ? m_data.subKeys(root, path) : QStringList();
}

bool RegFileStore::canWrite() {
    const brenmoor::core::Result<> writable = m_file.canWrite();
    if (writable) {
        return true;
    }
    const std::lock_guard guard(m_mutex);
    return fail(writable.error().message());
}

bool RegFileStore::createKey(HKEY root, const QString& path) {
    const QString why =
        brenmoor::registry::rootName(root).isEmpty() ? QStringLiteral("unknown root key") : RegFile::invalidPath(path);
    if (!why.isEmpty()) {
        const std::lock_guard guard(m_mutex);
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(this->path()), why));
    }
    return change([&](const RegFile& data) { return path.isEmpty() || data.contains(root, path); },
                  [&](RegFile& data) { data.createKey(root, path); });
}

bool RegFileStore::writeString(HKEY root, const QString& path, const QString& name, const QString& value) {
    QString why =
        brenmoor::registry::rootName(root).isEmpty() ? QStringLiteral("unknown root key") : RegFile::invalidPath(path);
    if (why.isEmpty()) {
        why = RegFile::invalidText(name);
    }
    if (why.isEmpty()) {
        why = RegFile::invalidText(value);
    }
    if (!why.isEmpty()) {
        const std::lock_guard guard(m_mutex);
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(this->path()), why));
    }
    return change([&](const RegFile& data) { return data.holdsString(root, path, name, value); },
                  [&](RegFile& data) { data.setString(root, path, name, value); });
}

QString RegFileStore::lastError() const {
    const std::lock_guard guard(m_mutex);
    return m_lastError;
}
