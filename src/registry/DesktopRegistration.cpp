/*
 * Brings the file types recorded in the registry store to a freedesktop desktop: desktop entries,
 * a MIME package, icons and the user's mimeapps.list. Sync reads the types, hashes what the result
 * depends on, and stops early when the record of the last sync has the same hash and its files
 * still exist. Otherwise makePlan works out the wanted files and associations in memory, and Sync
 * then writes the differing files, removes stale ones, refreshes the caches, edits mimeapps.list
 * and writes the record. That order matters: the record comes last, so an interrupted run is
 * repeated. Failures come back as false with a sentence in error.
 */
#include "registry/DesktopRegistration.h"

#include "core/AtomicFile.h"
#include "core/XdgPaths.h"
#include "registry/DesktopEntry.h"
#include "registry/MimeAppsList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamWriter>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

using brenmoor::core::AtomicFile;
using brenmoor::core::XdgPaths;
using brenmoor::registry::DesktopEntry;
using brenmoor::registry::MimeAppsList;

namespace {

// Bump when what a sync writes changes, so that the next start writes it anew.
constexpr const char* stateVersion = "brenmoor-desktop-sync 1";
// Sides asked of the icon source; a picture is filed under the side its PNG header gives, not the
// one asked for.
constexpr int iconSizes[] = {16, 32, 48, 64, 128, 256};
// Taken by the first command group that runs this program; further groups get an ID built from a
// type key.
const QString ownDesktopId = QStringLiteral("brenmoor.desktop");
const QString ownIconName = QStringLiteral("brenmoor");

struct FileType {
    QString extension; // ".gdb"
    QString typeKey;   // "InterBase Database File"
    QString description;
    QString iconValue; // "path,index"
    QString command;
};

using Association = std::pair<QString, QString>; // MIME type, desktop ID

// What the desktop should hold after a sync.
struct Plan {
    // Sorted by path, so the same plan gives the same record text byte for byte.
    std::map<QString, QByteArray> files; // absolute path -> content
    std::vector<Association> associations;
};

// What the last sync brought to the desktop.
struct State {
    QByteArray fingerprint;
    QStringList files;
    std::vector<Association> associations;
};

// The record lies outside the folders from which Sync removes files, so the clean-up cannot delete
// it.
QString statePath(const QString& dataHome) {
    return dataHome + QStringLiteral("/brenmoor/desktop-sync");
}
QString mimeAppsPath(const QString& configHome) {
    return configHome + QStringLiteral("/mimeapps.list");
}
QString mimePackagePath(const QString& dataHome) {
    return dataHome + QStringLiteral("/mime/packages/brenmoor.xml");
}

// Ends the reason with exactly one full stop if it had none, so reasons from different sources can
// be passed in as they are.
QString sentence(const QString& reason) {
    QString r = reason.trimmed();
    if (!r.endsWith(QLatin1Char('.'))) {
        r += QLatin1Char('.');
    }
    return QStringLiteral("The file type could not be registered with the desktop: %1").arg(r);
}

// Follows the class entries from extension to type key to open command, reading the default value
// of each key. An extension without a type key, or a type without an open command, is left out,
// since the desktop would have nothing to start. A missing description or icon is kept as an empty
// string.
std::vector<FileType> registeredTypes(RegistryStore& store) {
    std::vector<FileType> types;
    for (const QString& key : store.subKeys(HKEY_CLASSES_ROOT, QString())) {
        if (key.size() < 2 || !key.startsWith(QLatin1Char('.'))) {
            continue;
        }
        const QString typeKey = store.readString(HKEY_CLASSES_ROOT, key, QString()).value_or(QString());
        if (typeKey.isEmpty()) {
            continue;
        }
        const QString command =
            store.readString(HKEY_CLASSES_ROOT, typeKey + QStringLiteral("\\Shell\\Open\\Command"), QString())
                .value_or(QString());
        if (command.trimmed().isEmpty()) {
            continue;
        }
        types.push_back({key, typeKey, store.readString(HKEY_CLASSES_ROOT, typeKey, QString()).value_or(QString()),
                         store.readString(HKEY_CLASSES_ROOT, typeKey + QStringLiteral("\\DefaultIcon"), QString())
                             .value_or(QString()),
                         command});
    }
    // The order decides more than looks: it feeds the fingerprint, and the first member of a group
    // names its desktop entry. Sorting keeps both independent of the order in which the store
    // lists its keys.
    std::sort(types.begin(), types.end(), [](const FileType& a, const FileType& b) {
        return a.extension.compare(b.extension, Qt::CaseInsensitive) < 0;
    });
    return types;
}

// Returns the system's data folders in order of preference. Relative entries are ignored, as the
// XDG base directory rules ask, and the two standard folders stand in when nothing usable is left.
QStringList systemDataDirs(const QString& dataHome) {
    QStringList dirs;
    const QString value = qEnvironmentVariable("XDG_DATA_DIRS");
    for (const QString& dir : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir)) {
            dirs << QDir::cleanPath(dir);
        }
    }
    if (dirs.isEmpty()) {
        dirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    }
    // Our own data home holds what we wrote last time, not what the system knows.
    dirs.removeAll(QDir::cleanPath(dataHome));
    dirs.removeDuplicates();
    return dirs;
}

// The system's MIME type for a glob such as "*.gdb", from the compiled globs2 lists.
QString systemTypeForGlob(const QString& glob, const QString& dataHome) {
    // The highest weight across all folders wins. The comparison is strict, so at equal weight the
    // earlier folder, and within it the earlier line, is kept.
    QString best;
    int bestWeight = -1;
    for (const QString& dir : systemDataDirs(dataHome)) {
        QFile file(dir + QStringLiteral("/mime/globs2"));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& raw : lines) {
            if (raw.isEmpty() || raw.startsWith('#')) {
                continue;
            }
            // A line reads weight:type:glob, with optional flags after it: "50:image/png:*.png"
            // gives weight 50. The flag "cs" makes the glob case-sensitive.
            const QList<QByteArray> parts = raw.split(':');
            if (parts.size() < 3) {
                continue;
            }
            const QString pattern = QString::fromUtf8(parts[2]);
            const bool caseSensitive = parts.size() > 3 && parts[3].split(',').contains("cs");
            if (pattern.compare(glob, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0) {
                continue;
            }
            const int weight = parts[0].toInt();
            if (weight > bestWeight) {
                bestWeight = weight;
                best = QString::fromUtf8(parts[1]);
            }
        }
    }
    return best;
}

// Reduces text to a-z, 0-9 and single hyphens, for use in file names and MIME types. "InterBase
// Database File" becomes "interbase-database-file", and ".gdb" becomes "gdb", since no hyphen is
// put at the start. Text with no usable character gives "type", so the result is never empty.
QString slug(const QString& text) {
    QString out;
    for (const QChar c : text.toLower()) {
        const bool plain =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (plain) {
            out += c;
        } else if (!out.isEmpty() && !out.endsWith(QLatin1Char('-'))) {
            out += QLatin1Char('-');
        }
    }
    while (out.endsWith(QLatin1Char('-'))) {
        out.chop(1);
    }
    return out.isEmpty() ? QStringLiteral("type") : out;
}

QString ownMimeType(const QString& extension) {
    return QStringLiteral("application/x-brenmoor-") + slug(extension);
}
// Icon names cannot hold a slash: "application/x-brenmoor-gdb" is looked up as
// "application-x-brenmoor-gdb". The file name in the plan and the name in the MIME package both
// come from here and must agree.
QString iconNameOf(const QString& mimeType) {
    return QString(mimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
}

bool sameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    if (a == b) {
        return true;
    }
    // Resolves symbolic links, so a link to the program counts as the program. A path that does
    // not exist has an empty canonical form, and two missing files must not pass as equal.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The file part of a DefaultIcon value "path,index".
QString iconFile(const QString& value) {
    QString path = value.trimmed();
    const qsizetype comma = path.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        // The part after the last comma is cut off only when it is a number: "/opt/app,0" gives
        // "/opt/app", while "/opt/a,b.png" stays whole. Quotes are stripped afterwards, because
        // the index stands outside them.
        bool isIndex = false;
        path.mid(comma + 1).trimmed().toInt(&isIndex);
        if (isIndex) {
            path.truncate(comma);
        }
    }
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"'))) {
        path = path.mid(1, path.size() - 2);
    }
    return path;
}

// A picture file that a desktop can show by path.
bool isImageFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return QDir::isAbsolutePath(path) &&
           (suffix == QLatin1String("png") || suffix == QLatin1String("svg") || suffix == QLatin1String("xpm")) &&
           QFileInfo(path).isFile();
}

// The side of a square PNG, read from its header; 0 when the bytes are no such picture.
int squarePngSide(const QByteArray& png) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // Eight signature bytes, a four-byte chunk length and the name IHDR come first, then width at
    // offset 16 and height at 20. Hence the minimum of 24 bytes, which also keeps be32 inside the
    // array.
    if (png.size() < 24 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR") {
        return 0;
    }
    // Reads a big-endian number, the PNG byte order; the cast to quint8 stops bytes above 127 from
    // being sign-extended.
    auto be32 = [&png](int at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i) {
            v = (v << 8) | static_cast<quint8>(png[at + i]);
        }
        return v;
    };
    const quint32 w = be32(16);
    return w > 0 && w <= 4096 && w == be32(20) ? static_cast<int>(w) : 0;
}

// Describes the types the system does not know, each with the glob for its extension. An icon is
// named only for types in withIcon, those for which the plan also holds a picture.
QByteArray mimePackage(const std::vector<std::pair<FileType, QString>>& ownTypes, const std::set<QString>& withIcon) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeComment(QStringLiteral(" Written by Brenmoor from its file-type registration; rewritten on change. "));
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    for (const auto& [type, mimeType] : ownTypes) {
        xml.writeStartElement(QStringLiteral("mime-type"));
        xml.writeAttribute(QStringLiteral("type"), mimeType);
        xml.writeTextElement(QStringLiteral("comment"), type.description.isEmpty() ? type.typeKey : type.description);
        if (withIcon.count(mimeType) != 0) {
            xml.writeEmptyElement(QStringLiteral("icon"));
            xml.writeAttribute(QStringLiteral("name"), iconNameOf(mimeType));
        }
        xml.writeEmptyElement(QStringLiteral("glob"));
        xml.writeAttribute(QStringLiteral("pattern"), QLatin1Char('*') + type.extension);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Works out the wanted state without writing anything; it reads the system's glob lists and asks
// the icon source for pictures. Besides the files it returns one type and desktop ID pair for each
// registered extension whose command could be split.
Plan makePlan(const std::vector<FileType>& types, const QString& executablePath,
              const DesktopRegistration::IconSource& ownIcon, const QString& dataHome) {
    Plan plan;
    const QString iconRoot = dataHome + QStringLiteral("/icons/hicolor/");

    // Types that share a command share one desktop entry.
    std::vector<std::pair<QString, std::vector<FileType>>> groups;
    // Commands are compared as exact text. Groups keep the order of the sorted types, so IDs are
    // handed out the same way on each run.
    for (const FileType& type : types) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == type.command; });
        if (it == groups.end()) {
            groups.push_back({type.command, {type}});
        } else {
            it->second.push_back(type);
        }
    }

    std::map<int, QByteArray> ownPngs; // side -> PNG
    bool ownPngsMade = false;
    // Runs at most once, and only when a type's icon names this program, so the icon source is not
    // asked for pictures nobody uses.
    auto makeOwnPngs = [&] {
        if (ownPngsMade || !ownIcon) {
            return;
        }
        ownPngsMade = true;
        for (const int size : iconSizes) {
            const QByteArray png = ownIcon(size);
            const int side = squarePngSide(png);
            // A source may answer several sizes with the same picture; it is then kept once, under
            // its real side. If 128 and 256 both yield a 128-pixel PNG, only 128 is stored.
            if (side > 0 && ownPngs.count(side) == 0) {
                ownPngs[side] = png;
            }
        }
    };

    std::vector<std::pair<FileType, QString>> ownTypes;
    std::set<QString> ownTypesWithIcon;
    bool ownIdTaken = false;
    std::set<QString> idsTaken;
    for (const auto& [command, members] : groups) {
        const QStringList args = DesktopEntry::splitCommand(command, executablePath);
        // Without a program there is nothing to start, so the whole group is dropped, including
        // its MIME types and associations.
        if (args.isEmpty() || args.front().isEmpty()) {
            continue;
        }
        const bool isSelf = sameFile(args.front(), executablePath);
        QString id;
        if (isSelf && !ownIdTaken) {
            id = ownDesktopId;
            ownIdTaken = true;
        } else {
            id = QStringLiteral("brenmoor-") + slug(members.front().typeKey);
            QString candidate = id;
            // Different commands can share a type key or slug. The first keeps the plain ID, the
            // next ones get "-2", "-3" and so on, so that no entry overwrites another in
            // plan.files.
            for (int n = 2; idsTaken.count(candidate + QStringLiteral(".desktop")) != 0; ++n) {
                candidate = id + QLatin1Char('-') + QString::number(n);
            }
            id = candidate + QStringLiteral(".desktop");
        }
        idsTaken.insert(id);

        DesktopEntry entry;
        entry.program = args.front();
        entry.exec = DesktopEntry::execFromArguments(args);
        if (isSelf) {
            entry.name = QStringLiteral("Brenmoor");
            entry.comment = QStringLiteral("Create a database engine alias for an InterBase database file");
            entry.categories = {QStringLiteral("Development"), QStringLiteral("Database")};
        } else {
            entry.name = members.front().description.isEmpty() ? members.front().typeKey : members.front().description;
            entry.noDisplay = true; // an association, not a menu item
        }

        for (const FileType& type : members) {
            const QString own = ownMimeType(type.extension);
            const QString known = systemTypeForGlob(QLatin1Char('*') + type.extension, dataHome);
            // A type the system already has for the glob is used as it is, so the extension does
            // not end up with two competing types. When the system's type is our own name, it is
            // still treated as ours and described in our package.
            const bool isOwn = known.isEmpty() || known == own;
            const QString mimeType = isOwn ? own : known;
            const QString picture = iconFile(type.iconValue);
            const bool namesSelf = sameFile(picture, executablePath);
            // An icon value naming this program has no picture file the desktop could show, so the
            // icon source supplies PNGs and the entry refers to them by name. Another value is
            // used only if it is an image file. In both cases the first icon found in the group
            // stays.
            if (namesSelf) {
                makeOwnPngs();
                if (entry.icon.isEmpty()) {
                    entry.icon = ownIconName;
                }
            } else if (entry.icon.isEmpty() && isImageFile(picture)) {
                entry.icon = picture;
            }
            if (isOwn) {
                ownTypes.push_back({type, mimeType});
                if (namesSelf && !ownPngs.empty()) {
                    ownTypesWithIcon.insert(mimeType);
                    for (const auto& [side, png] : ownPngs) {
                        // Both %1 markers are filled by the one arg call: side 48 gives "48x48".
                        plan.files[iconRoot + QStringLiteral("%1x%1/mimetypes/").arg(side) + iconNameOf(mimeType) +
                                   QStringLiteral(".png")] = png;
                    }
                }
            }
            // Several extensions can map to one system type, which the entry should list once.
            if (!entry.mimeTypes.contains(mimeType)) {
                entry.mimeTypes << mimeType;
            }
            plan.associations.push_back({mimeType, id});
        }
        plan.files[dataHome + QStringLiteral("/applications/") + id] = entry.text();
    }
    // Filled only if some type named this program's icon; otherwise no application icon is
    // installed.
    for (const auto& [side, png] : ownPngs) {
        plan.files[iconRoot + QStringLiteral("%1x%1/apps/").arg(side) + ownIconName + QStringLiteral(".png")] = png;
    }
    // Without types of our own there is no package in the plan, and Sync then removes one left by
    // an earlier run.
    if (!ownTypes.empty()) {
        plan.files[mimePackagePath(dataHome)] = mimePackage(ownTypes, ownTypesWithIcon);
    }
    return plan;
}

// Everything a sync depends on; when it is what the last sync saw, there is nothing to do.
QByteArray fingerprint(const std::vector<FileType>& types, const QString& executablePath, bool haveIcon,
                       const QString& dataHome, const QString& configHome) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The zero byte marks where a field ends; without it "ab" and "c" would hash like "a" and
    // "bc".
    auto add = [&hash](const QString& text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    };
    add(QLatin1String(stateVersion));
    add(executablePath);
    add(haveIcon ? QStringLiteral("icon") : QStringLiteral("no icon"));
    add(dataHome);
    add(configHome);
    // The field order is part of the hash. A new FileType field that affects the plan has to be
    // added here, or a change to it would go unnoticed.
    for (const FileType& t : types) {
        for (const QString* field : {&t.extension, &t.typeKey, &t.description, &t.iconValue, &t.command}) {
            add(*field);
        }
    }
    // A system that learns a type for our glob changes the plan; its compiled list's
    // time and size tell without reading it.
    for (const QString& dir : systemDataDirs(dataHome)) {
        const QFileInfo globs(dir + QStringLiteral("/mime/globs2"));
        if (globs.exists()) {
            add(globs.filePath() + QLatin1Char(' ') + QString::number(globs.size()) + QLatin1Char(' ') +
                QString::number(globs.lastModified().toMSecsSinceEpoch()));
        }
    }
    return hash.result().toHex();
}

// Writes one record per line with space-separated fields. Percent-encoding turns spaces and line
// breaks in names into codes, so "/home/a b" becomes "/home/a%20b" and readState can split on both
// characters.
QByteArray stateText(const QByteArray& fp, const Plan& plan) {
    QByteArray out = QByteArray(stateVersion) + "\n# What Brenmoor last brought to the desktop; deleting it makes the "
                                                "next start write everything again.\n";
    out += "fingerprint " + fp + '\n';
    for (const auto& entry : plan.files) {
        out += "file " + QUrl::toPercentEncoding(entry.first, "/") + '\n';
    }
    for (const auto& [type, id] : plan.associations) {
        out += "association " + QUrl::toPercentEncoding(type, "/") + ' ' + QUrl::toPercentEncoding(id) + '\n';
    }
    return out;
}

// Fails when the file is missing, carries another version line or holds no fingerprint; the caller
// then does a full sync. state is assigned only at the end, so after a failure it is still what
// the caller passed in.
bool readState(const QString& path, State& state) {
    AtomicFile file(path);
    const brenmoor::core::Result<AtomicFile::Snapshot> snap = file.read();
    if (!snap || !snap->exists) {
        return false;
    }
    const QList<QByteArray> lines = snap->bytes.split('\n');
    if (lines.isEmpty() || lines.front() != stateVersion) {
        return false;
    }
    State read;
    for (const QByteArray& line : lines) {
        // The keyword and the number of fields must both fit; other lines, such as the version and
        // the remark below it, are skipped.
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == "fingerprint") {
            read.fingerprint = parts[1];
        } else if (parts.size() == 2 && parts[0] == "file") {
            read.files << QUrl::fromPercentEncoding(parts[1]);
        } else if (parts.size() == 3 && parts[0] == "association") {
            read.associations.push_back({QUrl::fromPercentEncoding(parts[1]), QUrl::fromPercentEncoding(parts[2])});
        }
    }
    if (read.fingerprint.isEmpty()) {
        return false;
    }
    state = std::move(read);
    return true;
}

// Replaces a file when its content differs; a file that already holds the bytes is not
// even locked, so an unchanged desktop sees no write at all.
bool writeIfChanged(const QString& path, const QByteArray& bytes, bool& written, QString& error) {
    written = false;
    const AtomicFile file(path);
    if (const auto snap = file.read(); snap && snap->exists && snap->bytes == bytes) {
        return true;
    }
    // The content is compared again on the snapshot update passes in, since another process may
    // have written the same bytes after the first look.
    const brenmoor::core::Result<bool> result = file.update([&bytes](const AtomicFile::Snapshot& current) {
        return current.exists && current.bytes == bytes ? AtomicFile::Edit::keep() : AtomicFile::Edit::write(bytes);
    });
    if (!result) {
        error = result.error().message();
        return false;
    }
    written = result.value();
    return true;
}

// Adds the associations to the user's mimeapps.list. In SetUp mode each type's default is claimed;
// in the other mode the application is only added. A list that cannot be parsed is an error and is
// not overwritten.
bool editMimeApps(const QString& configHome, const std::vector<Association>& associations,
                  DesktopRegistration::Mode mode, QString& error) {
    if (associations.empty()) {
        return true;
    }
    const QString path = mimeAppsPath(configHome);
    // Returns the new text, nothing when the file stays, or fails.
    auto edit = [&](const AtomicFile::Snapshot& current) {
        MimeAppsList list;
        QString why;
        if (!list.parse(current.bytes, why)) {
            return AtomicFile::Edit::fail(
                QStringLiteral("%1 cannot be read as a list of applications (%2) and was left as it is")
                    .arg(QDir::toNativeSeparators(path), why));
        }
        for (const auto& [type, id] : associations) {
            if (mode == DesktopRegistration::Mode::SetUp) {
                list.makeDefault(type, id);
            } else {
                list.addAssociation(type, id);
            }
        }
        return list.changed() ? AtomicFile::Edit::write(list.bytes()) : AtomicFile::Edit::keep();
    };
    const AtomicFile file(path);
    const brenmoor::core::Result<AtomicFile::Snapshot> snap = file.read();
    if (!snap) {
        error = snap.error().message();
        return false;
    }
    const AtomicFile::Edit first = edit(snap.value());
    if (first.kind == AtomicFile::Edit::Kind::Keep) {
        return true; // nothing to change: no lock, no write
    }
    if (first.kind == AtomicFile::Edit::Kind::Fail) {
        error = first.error;
        return false;
    }
    const brenmoor::core::Result<bool> result = file.update(edit);
    if (!result) {
        error = result.error().message();
        return false;
    }
    return true;
}

// Runs one of the desktop's cache tools when it is installed.
bool runTool(const QString& name, const QStringList& args, QString& error) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        return true;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(30000)) {
        error = QStringLiteral("%1 could not be started: %2").arg(name, process.errorString());
        return false;
    }
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        error = QStringLiteral("%1 did not finish").arg(name);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Standard error is merged in above, so this holds both streams; the last 300 characters
        // are kept to bound the message.
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed().right(300);
        error = QStringLiteral("%1 failed with exit code %2%3")
                    .arg(name)
                    .arg(process.exitCode())
                    .arg(output.isEmpty() ? QString() : QStringLiteral(": ") + output);
        return false;
    }
    return true;
}

// The added slash keeps a sibling out: "/x/mime-old/a" is not under "/x/mime".
bool under(const QString& path, const QString& folder) {
    return path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

// Returns true when the desktop matches the store, also when nothing had to be done. error is set
// only on failure, and files written before a failure stay in place; the next run finds them
// unchanged and goes on.
bool DesktopRegistration::Sync(RegistryStore& store, Mode mode, const QString& executablePath,
                               const IconSource& ownIcon, QString& error) {
    const QString dataHome = XdgPaths::dataHome();
    const QString configHome = XdgPaths::configHome();
    const std::vector<FileType> types = registeredTypes(store);
    // A store that cannot be read answers as if empty; taken at its word, that would
    // remove the registration from the desktop.
    if (const brenmoor::core::Result<> readable = types.empty() ? store.readable() : brenmoor::core::Result<>();
        !readable) {
        error = sentence(readable.error().message());
        return false;
    }
    const QByteArray fp = fingerprint(types, executablePath, static_cast<bool>(ownIcon), dataHome, configHome);

    State last;
    // The existence check makes a sync run again when the user has deleted one of its files,
    // though the fingerprint still matches. With no recorded files it holds trivially, so an empty
    // registration also ends here.
    if (readState(statePath(dataHome), last) && last.fingerprint == fp &&
        std::all_of(last.files.cbegin(), last.files.cend(), [](const QString& f) { return QFileInfo::exists(f); })) {
        // The desktop holds what the store says. A set-up run still claims the default,
        // which the user may have given to another application since.
        if (mode == Mode::SetUp && !editMimeApps(configHome, last.associations, mode, error)) {
            error = sentence(error);
            return false;
        }
        return true;
    }

    const Plan plan = makePlan(types, executablePath, ownIcon, dataHome);
    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const QString applicationsFolder = dataHome + QStringLiteral("/applications");
    bool mimeChanged = false;
    bool applicationsChanged = false;
    // Icon paths set neither flag, because neither cache tool below works on the icon folder.
    auto note = [&](const QString& path) {
        mimeChanged = mimeChanged || under(path, mimeFolder);
        applicationsChanged = applicationsChanged || under(path, applicationsFolder);
    };

    for (const auto& [path, bytes] : plan.files) {
        bool written = false;
        if (!writeIfChanged(path, bytes, written, error)) {
            error = sentence(error);
            return false;
        }
        if (written) {
            note(path);
        }
    }
    // Files of an earlier sync that the store no longer asks for. Only files in the folders
    // a sync writes to are ever removed, whatever the record names.
    const QString ownFolders[] = {applicationsFolder, mimeFolder + QStringLiteral("/packages"),
                                  dataHome + QStringLiteral("/icons")};
    // If the record could not be read, last is empty and nothing is removed. If only the
    // fingerprint differed, it still lists the earlier files.
    for (const QString& path : last.files) {
        // The path is cleaned before the prefix test, so ".." parts cannot make one outside these
        // folders look as if it were inside.
        const bool ours = std::any_of(std::cbegin(ownFolders), std::cend(ownFolders),
                                      [&](const QString& folder) { return under(QDir::cleanPath(path), folder); });
        if (ours && plan.files.count(path) == 0 && QFileInfo::exists(path)) {
            if (!QFile::remove(path)) {
                error = sentence(QStringLiteral("%1 could not be removed").arg(QDir::toNativeSeparators(path)));
                return false;
            }
            note(path);
        }
    }

    // The caches are rebuilt when a file under them changed, or when they were never built.
    const bool needMimeCache = plan.files.count(mimePackagePath(dataHome)) != 0 &&
                               !QFileInfo::exists(mimeFolder + QStringLiteral("/mime.cache"));
    if ((mimeChanged || needMimeCache) && !runTool(QStringLiteral("update-mime-database"), {mimeFolder}, error)) {
        error = sentence(error);
        return false;
    }
    const bool needDesktopCache =
        !plan.associations.empty() && !QFileInfo::exists(applicationsFolder + QStringLiteral("/mimeinfo.cache"));
    if ((applicationsChanged || needDesktopCache) &&
        !runTool(QStringLiteral("update-desktop-database"), {QStringLiteral("-q"), applicationsFolder}, error)) {
        error = sentence(error);
        return false;
    }

    // Done after the desktop entries are in place, so the list does not name an ID whose entry has
    // yet to be written.
    if (!editMimeApps(configHome, plan.associations, mode, error)) {
        error = sentence(error);
        return false;
    }

    // Recorded last: after a failure above the next start tries again.
    bool written = false;
    if (!writeIfChanged(statePath(dataHome), stateText(fp, plan), written, error)) {
        error = sentence(error);
        return false;
    }
    return true;
}
