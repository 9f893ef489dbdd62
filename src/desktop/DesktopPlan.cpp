#include "desktop/DesktopPlan.h"

#include "desktop/DesktopEntry.h"
#include "desktop/MimePackage.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace brenmoor::desktop {

namespace {

constexpr int iconSizes[] = {16, 32, 48, 64, 128, 256};
const QString ownDesktopId = QStringLiteral("brenmoor.desktop");
const QString ownIconName = QStringLiteral("brenmoor");

using Pngs = std::map<int, QByteArray>; // side -> PNG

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
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The file part of a DefaultIcon value "path,index".
QString iconFile(const QString& value) {
    QString path = value.trimmed();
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
    if (png.size() < 24 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR") {
        return 0;
    }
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

// The icon at every size the theme gets, keeping only square PNGs of distinct sides.
Pngs renderIcon(const DesktopPlan::IconSource& ownIcon) {
    Pngs pngs;
    if (!ownIcon) {
        return pngs;
    }
    for (const int size : iconSizes) {
        const QByteArray png = ownIcon(size);
        const int side = squarePngSide(png);
        if (side > 0 && pngs.count(side) == 0) {
            pngs[side] = png;
        }
    }
    return pngs;
}

QString iconPath(const QString& dataHome, int side, const char* context, const QString& name) {
    return dataHome + QStringLiteral("/icons/hicolor/%1x%1/").arg(side) + QLatin1String(context) + QLatin1Char('/') +
           name + QStringLiteral(".png");
}

// Types that share a command share one desktop entry.
std::vector<std::vector<FileType>> groupByCommand(const std::vector<FileType>& types) {
    std::vector<std::vector<FileType>> groups;
    for (const FileType& type : types) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& group) { return group.front().command == type.command; });
        if (it == groups.end()) {
            groups.push_back({type});
        } else {
            it->push_back(type);
        }
    }
    return groups;
}

// Desktop IDs: the program's own entry has the fixed name that an installation uses too;
// every other command gets one after its type, made unique.
class DesktopIds {
public:
    QString next(bool isSelf, const QString& typeKey) {
        QString id;
        if (isSelf && !m_ownTaken) {
            id = ownDesktopId;
            m_ownTaken = true;
        } else {
            const QString base = QStringLiteral("brenmoor-") + slug(typeKey);
            QString candidate = base;
            for (int n = 2; m_taken.count(candidate + QStringLiteral(".desktop")) != 0; ++n) {
                candidate = base + QLatin1Char('-') + QString::number(n);
            }
            id = candidate + QStringLiteral(".desktop");
        }
        m_taken.insert(id);
        return id;
    }

private:
    bool m_ownTaken = false;
    std::set<QString> m_taken;
};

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

// Fills a plan group by group; the program's icon is drawn only when a type names it.
class Planner {
public:
    Planner(DesktopPlan& plan, const QString& executablePath, const DesktopPlan::IconSource& ownIcon,
            const QString& dataHome, const SystemMimeTypes& system)
        : m_plan(plan), m_exe(executablePath), m_ownIcon(ownIcon), m_dataHome(dataHome), m_system(system) {}

    void addGroup(const std::vector<FileType>& members) {
        const QStringList args = DesktopEntry::splitCommand(members.front().command, m_exe);
        if (args.isEmpty() || args.front().isEmpty()) {
            return;
        }
        const bool isSelf = sameFile(args.front(), m_exe);
        const QString id = m_ids.next(isSelf, members.front().typeKey);
        DesktopEntry entry = entryFor(args, isSelf, members.front());
        for (const FileType& type : members) {
            addType(type, id, entry);
        }
        m_plan.files[m_dataHome + QStringLiteral("/applications/") + id] = entry.text();
    }

    void finish() {
        for (const auto& [side, png] : ownPngs()) {
            m_plan.files[iconPath(m_dataHome, side, "apps", ownIconName)] = png;
        }
        if (!m_package.isEmpty()) {
            m_plan.files[DesktopPlan::mimePackagePath(m_dataHome)] = m_package.bytes();
        }
    }

private:
    void addType(const FileType& type, const QString& id, DesktopEntry& entry) {
        const QString own = ownMimeType(type.extension);
        const QString known = m_system.typeForGlob(QLatin1Char('*') + type.extension);
        const bool isOwn = known.isEmpty() || known == own;
        const QString mimeType = isOwn ? own : known;
        const QString picture = iconFile(type.iconValue);
        const bool namesSelf = sameFile(picture, m_exe);
        if (namesSelf) {
            m_iconWanted = true;
            if (entry.icon.isEmpty()) {
                entry.icon = ownIconName;
            }
        } else if (entry.icon.isEmpty() && isImageFile(picture)) {
            entry.icon = picture;
        }
        if (isOwn) {
            const bool withIcon = namesSelf && !ownPngs().empty();
            m_package.add({.mimeType = mimeType,
                           .comment = type.description.isEmpty() ? type.typeKey : type.description,
                           .iconName = withIcon ? iconNameOf(mimeType) : QString(),
                           .glob = QLatin1Char('*') + type.extension});
            if (withIcon) {
                for (const auto& [side, png] : ownPngs()) {
                    m_plan.files[iconPath(m_dataHome, side, "mimetypes", iconNameOf(mimeType))] = png;
                }
            }
        }
        if (!entry.mimeTypes.contains(mimeType)) {
            entry.mimeTypes << mimeType;
        }
        m_plan.associations.push_back({.mimeType = mimeType, .desktopId = id});
    }

    const Pngs& ownPngs() {
        if (!m_iconWanted) {
            static const Pngs none;
            return none;
        }
        if (!m_pngs) {
            m_pngs = renderIcon(m_ownIcon);
        }
        return *m_pngs;
    }

    DesktopPlan& m_plan;
    const QString& m_exe;
    const DesktopPlan::IconSource& m_ownIcon;
    const QString& m_dataHome;
    const SystemMimeTypes& m_system;
    DesktopIds m_ids;
    MimePackage m_package;
    bool m_iconWanted = false;
    std::optional<Pngs> m_pngs;
};

} // namespace

DesktopPlan DesktopPlan::make(const std::vector<FileType>& types, const QString& executablePath,
                              const IconSource& ownIcon, const QString& dataHome, const SystemMimeTypes& system) {
    DesktopPlan plan;
    Planner planner(plan, executablePath, ownIcon, dataHome, system);
    for (const std::vector<FileType>& group : groupByCommand(types)) {
        planner.addGroup(group);
    }
    planner.finish();
    return plan;
}

QString DesktopPlan::mimePackagePath(const QString& dataHome) {
    return dataHome + QStringLiteral("/mime/packages/brenmoor.xml");
}

} // namespace brenmoor::desktop
