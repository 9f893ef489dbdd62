/*
 * Writes and reads the record that lets a start skip the sync, and computes the fingerprint it is
 * judged by. text() and parse() are a pair: one line for each fact, a keyword and its
 * percent-encoded values separated by spaces, so a change to one needs the same change in the
 * other. A matching fingerprint says nothing about files deleted since, which filesExist()
 * answers.
 */
#include "desktop/SyncState.h"

#include "core/AtomicFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace brenmoor::desktop {

using core::AtomicFile;

namespace {
// Bump when what a sync writes changes, so that the next start writes it anew.
constexpr const char* stateVersion = "brenmoor-desktop-sync 1";
} // namespace

QString SyncState::path(const QString& dataHome) {
    return dataHome + QStringLiteral("/brenmoor/desktop-sync");
}

std::optional<SyncState> SyncState::read(const QString& path) {
    const core::Result<AtomicFile::Snapshot> snap = AtomicFile(path).read();
    // A record that cannot be read counts as no record, not as an error.
    if (!snap || !snap.value().exists) {
        return std::nullopt;
    }
    return parse(snap.value().bytes);
}

std::optional<SyncState> SyncState::parse(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    // The whole first line must match, so raising the version makes older records count as none.
    if (lines.isEmpty() || lines.front() != stateVersion) {
        return std::nullopt;
    }
    SyncState state;
    for (const QByteArray& line : lines) {
        // Splitting at spaces works because values are encoded: "/home/a b" is stored as
        // "/home/a%20b" and stays one part. Lines that fit no form, such as the version and the
        // comment, are passed over.
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == "fingerprint") {
            state.fingerprint = parts[1];
        } else if (parts.size() == 2 && parts[0] == "file") {
            state.files << QUrl::fromPercentEncoding(parts[1]);
        } else if (parts.size() == 3 && parts[0] == "association") {
            state.associations.push_back(
                {.mimeType = QUrl::fromPercentEncoding(parts[1]), .desktopId = QUrl::fromPercentEncoding(parts[2])});
        }
    }
    if (state.fingerprint.isEmpty()) {
        return std::nullopt;
    }
    return state;
}

QByteArray SyncState::text(const QByteArray& fingerprint, const DesktopPlan& plan) {
    QByteArray out = QByteArray(stateVersion) + "\n# What Brenmoor last brought to the desktop; deleting it makes the "
                                                "next start write everything again.\n";
    out += "fingerprint " + fingerprint + '\n';
    for (const auto& entry : plan.files) {
        out += "file " + QUrl::toPercentEncoding(entry.first, "/") + '\n';
    }
    for (const Association& a : plan.associations) {
        out += "association " + QUrl::toPercentEncoding(a.mimeType, "/") + ' ' + QUrl::toPercentEncoding(a.desktopId) +
               '\n';
    }
    return out;
}

QByteArray SyncState::fingerprintOf(const std::vector<FileType>& types, const QString& executablePath, bool haveIcon,
                                    const QString& dataHome, const QString& configHome, const SystemMimeTypes& system,
                                    const QString& installation) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&hash](const QString& text) {
        hash.addData(text.toUtf8());
        // The NUL marks where a field ends; without it "ab" followed by "c" would hash like "a"
        // followed by "bc".
        hash.addData(QByteArrayView("\0", 1));
    };
    add(QLatin1String(stateVersion));
    add(executablePath);
    add(haveIcon ? QStringLiteral("icon") : QStringLiteral("no icon"));
    add(dataHome);
    add(configHome);
    add(installation);
    // Order counts here: the same types in another order give another fingerprint.
    for (const FileType& t : types) {
        for (const QString* field : {&t.extension, &t.typeKey, &t.description, &t.iconValue, &t.command}) {
            add(*field);
        }
    }
    // A system that learns a type for our glob changes the plan.
    for (const QString& stamp : system.stamps()) {
        add(stamp);
    }
    // Hex digits hold no space or line break, so the value goes into the record unencoded.
    return hash.result().toHex();
}

bool SyncState::filesExist() const {
    // Looks at presence only, so an edited file passes; a record that names no files gives true.
    return std::all_of(files.cbegin(), files.cend(), [](const QString& f) { return QFileInfo::exists(f); });
}

} // namespace brenmoor::desktop
