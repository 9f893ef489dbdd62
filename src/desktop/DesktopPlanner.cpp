/*
 * Collects desktop entries, MIME types and icons into one plan while groups of file types come in.
 * addGroup splits the command, takes an ID and has addType add each type to the entry and the
 * plan. addType also notes when a type's icon is the program itself, which is what lets ownPngs
 * draw. finish adds what all groups share and moves the plan out, so it is called once, after the
 * last group.
 */
#include "desktop/DesktopPlanner.h"

#include "core/ExecutablePath.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace brenmoor::desktop {

namespace {

constexpr int iconSizes[] = {16, 32, 48, 64, 128, 256};

// The file part of a DefaultIcon value "path,index".
QString iconFile(const QString& value) {
    QString path = value.trimmed();
    // Only a whole number after the last comma is cut off: "app.exe,0" gives "app.exe", while
    // "a,b.png" stays whole. Quotes go afterwards, since the index stands outside them.
    const qsizetype comma = path.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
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
    // 24 bytes just hold the signature, the chunk length, "IHDR" at 12, the width at 16 and the
    // height at 20, so be32 stays within the data.
    if (png.size() < 24 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR") {
        return 0;
    }
    auto be32 = [&png](int at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i) {
            // The cast keeps a byte of 0x80 or more from being sign-extended over the higher bits;
            // bytes 00 00 01 00 give 256.
            v = (v << 8) | static_cast<quint8>(png[at + i]);
        }
        return v;
    };
    const quint32 w = be32(16);
    return w > 0 && w <= 4096 && w == be32(20) ? static_cast<int>(w) : 0;
}

DesktopEntry entryFor(const QStringList& args, bool isSelf, const FileType& first) {
    DesktopEntry entry;
    entry.program = args.front();
    entry.exec = DesktopEntry::execFromArguments(args);
    if (isSelf) {
        entry.name = QStringLiteral("Brenmoor");
        entry.comment = QStringLiteral("Create a database engine alias for an InterBase database file");
        entry.categories = {QStringLiteral("Development"), QStringLiteral("Database")};
    } else {
        entry.name = first.description.isEmpty() ? first.typeKey : first.description;
        entry.noDisplay = true; // an association, not a menu item
    }
    return entry;
}

} // namespace

DesktopPlanner::DesktopPlanner(const QString& executablePath, DesktopPlan::IconSource ownIcon, const QString& dataHome,
                               const SystemMimeTypes& system)
    : m_exe(executablePath), m_ownIcon(std::move(ownIcon)), m_dataHome(dataHome), m_system(system) {}

void DesktopPlanner::addGroup(const std::vector<FileType>& members) {
    const QStringList args = DesktopEntry::splitCommand(members.front().command, m_exe);
    // Leaving before an ID is taken means a command that yields no program uses up no name, and
    // its types add nothing to the plan.
    if (args.isEmpty() || args.front().isEmpty()) {
        return;
    }
    const bool isSelf = core::ExecutablePath::isSame(args.front(), m_exe);
    const QString id = m_names.nextDesktopId(isSelf, members.front().typeKey);
    DesktopEntry entry = entryFor(args, isSelf, members.front());
    for (const FileType& type : members) {
        addType(type, id, entry);
    }
    // The text is made only now because addType fills in the entry's icon and MIME types.
    m_plan.files[m_dataHome + QStringLiteral("/applications/") + id] = entry.text();
}

DesktopPlan DesktopPlanner::finish() {
    for (const auto& [side, png] : ownPngs()) {
        m_plan.files[iconPath(side, "apps", DesktopNames::ownIconName())] = png;
    }
    if (!m_package.isEmpty()) {
        m_plan.files[DesktopPlan::mimePackagePath(m_dataHome)] = m_package.bytes();
    }
    return std::move(m_plan);
}

void DesktopPlanner::addType(const FileType& type, const QString& id, DesktopEntry& entry) {
    const QString own = DesktopNames::ownMimeType(type.extension);
    const QString known = m_system.typeForGlob(QLatin1Char('*') + type.extension);
    // A system that already knows the glob under our own name still counts as ours, so the package
    // and icons stay in the plan instead of being dropped as belonging to the system.
    const bool isOwn = known.isEmpty() || known == own;
    const QString mimeType = isOwn ? own : known;
    const QString picture = iconFile(type.iconValue);
    const bool namesSelf = core::ExecutablePath::isSame(picture, m_exe);
    if (namesSelf) {
        // Has to be set before ownPngs is called below, which returns nothing until then.
        m_iconWanted = true;
        if (entry.icon.isEmpty()) {
            entry.icon = DesktopNames::ownIconName();
        }
    } else if (entry.icon.isEmpty() && isImageFile(picture)) {
        // The first type with a usable picture decides the entry's icon; later ones do not replace
        // it.
        entry.icon = picture;
    }
    if (isOwn) {
        // When no usable PNG came out, the package names no icon, so it never points to one the
        // plan lacks.
        const bool withIcon = namesSelf && !ownPngs().empty();
        const QString iconName = DesktopNames::iconName(mimeType);
        m_package.add({.mimeType = mimeType,
                       .comment = type.description.isEmpty() ? type.typeKey : type.description,
                       .iconName = withIcon ? iconName : QString(),
                       .glob = QLatin1Char('*') + type.extension});
        if (withIcon) {
            for (const auto& [side, png] : ownPngs()) {
                m_plan.files[iconPath(side, "mimetypes", iconName)] = png;
            }
        }
    }
    // Two extensions can lead to the same MIME type, which the entry should list once.
    if (!entry.mimeTypes.contains(mimeType)) {
        entry.mimeTypes << mimeType;
    }
    m_plan.associations.push_back({.mimeType = mimeType, .desktopId = id});
}

// The icon at every theme size, keeping only square PNGs of distinct sides; drawn once,
// and only after a type named the program.
const DesktopPlanner::Pngs& DesktopPlanner::ownPngs() {
    static const Pngs none;
    if (!m_iconWanted || !m_ownIcon) {
        return none;
    }
    if (!m_pngs) {
        // Filled before drawing, so a source that gives no usable picture is not asked again on
        // the next call.
        m_pngs.emplace();
        for (const int size : iconSizes) {
            const QByteArray png = m_ownIcon(size);
            const int side = squarePngSide(png);
            // Keyed by the side measured, not the size asked for: if 128 and 256 both yield a 128
            // pixel picture, the first is kept, under 128x128.
            if (side > 0 && m_pngs->count(side) == 0) {
                (*m_pngs)[side] = png;
            }
        }
    }
    return *m_pngs;
}

QString DesktopPlanner::iconPath(int side, const char* context, const QString& name) const {
    // Side 48, "apps" and "brenmoor" give "/icons/hicolor/48x48/apps/brenmoor.png" below the data
    // home. arg works on the literal alone, so percent signs in m_dataHome are left as they are.
    return m_dataHome + QStringLiteral("/icons/hicolor/%1x%1/").arg(side) + QLatin1String(context) + QLatin1Char('/') +
           name + QStringLiteral(".png");
}

} // namespace brenmoor::desktop
