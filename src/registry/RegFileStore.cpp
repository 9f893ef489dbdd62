/*
 * Keeps registry keys and string values in one REGEDIT4 file and holds the parsed content between
 * calls. Lookups read the file through refresh(); changes go through change(), which edits the
 * parsed content during the file's update and hands over the new bytes. Both give the bytes read
 * to adopt(), which parses them unless m_loaded is set and they equal m_bytes. m_loaded therefore
 * has to be false whenever m_data may differ from what m_bytes holds.
 */
#include "registry/RegFileStore.h"

#include <QDir>

namespace brenmoor::registry {

using brenmoor::core::AtomicFile;
using brenmoor::core::Error;
using brenmoor::core::fail;
using brenmoor::core::Result;

RegFileStore::RegFileStore(QString path, std::shared_ptr<AtomicFile::Ops> ops)
    : m_file(std::move(path), std::move(ops)) {}

// Completes the "line N: reason" of parse() with the file's name. One arg() call takes both texts,
// so a "%2" in the path stays as it is.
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
        return {};
    }
    // Cleared first because a failed parse() leaves the older content in m_data, which the next
    // call must not take for current.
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
    // The change is made on the parsed file itself, not on a copy (a copy of a large file cost
    // more than the rest of a change). Asked again under the lock, the same bytes get the same
    // answer, and other bytes are parsed afresh.
    QByteArray written;
    QByteArray madeFrom;
    const Result<bool> result =
        m_file.update([&](const AtomicFile::Snapshot& snap) -> Result<std::optional<QByteArray>> {
            // m_data already holds the change at this point, so inPlace() would now find nothing
            // to do and the change would not be written.
            if (!written.isNull() && snap.bytes == madeFrom) {
                return std::optional(written);
            }
            // If other bytes turn up on a second call, m_loaded is still false from the first, so
            // the edited m_data is replaced by a fresh parse.
            if (const Result<> parsed = adopt(snap.bytes); !parsed) {
                return parsed.error();
            }
            if (inPlace(m_data)) {
                return std::nullopt;
            }
            apply(m_data);
            m_loaded = false; // until the file holds it
            madeFrom = snap.bytes;
            written = m_data.serialize();
            return std::optional(written);
        });
    // After a failure that follows apply(), m_loaded stays false, so the next call parses the file
    // again and drops the unsaved change.
    if (!result.ok()) {
        return result.error();
    }
    if (result.value()) {
        // m_data was serialised into these bytes, so reading them back needs no parse.
        m_bytes = written;
        m_loaded = true;
    }
    return {};
}

Result<bool> RegFileStore::keyExists(HKEY root, const QString& path) {
    if (const Result<> current = refresh(); !current) {
        return current.error();
    }
    return m_data.contains(root, path);
}

Result<> RegFileStore::canWrite() {
    return m_file.canWrite();
}

Result<> RegFileStore::createKey(HKEY root, const QString& path) {
    if (Result<> valid = check(root, path); !valid) {
        return valid;
    }
    // A root needs no line of its own, so an empty path counts as present and writes nothing.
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
