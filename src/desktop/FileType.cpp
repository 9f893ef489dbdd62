/*
 * Collects the file types of a registry store, and builds the same record for a program that opens
 * a type itself. Reading goes from an extension key to the type key it names, and from there to
 * the command, description and icon. A failed read does not stop the walk, but it fails the whole
 * call at the end.
 */
#include "desktop/FileType.h"

#include <algorithm>
#include <optional>

namespace brenmoor::desktop {

core::Result<std::vector<FileType>> FileType::registered(registry::RegistryStore& store) {
    const core::Result<QStringList> keys = store.subKeys(registry::HKEY_CLASSES_ROOT, QString());
    if (!keys) {
        return keys.error();
    }
    // The reader below returns an empty string for a missing value and for a failed read alike;
    // this error is what tells the two apart.
    std::optional<core::Error> failed;
    const auto read = [&](const QString& path) {
        const core::Result<std::optional<QString>> value =
            store.readString(registry::HKEY_CLASSES_ROOT, path, QString());
        if (!value.ok()) {
            failed = value.error();
            return QString();
        }
        return value.value().value_or(QString());
    };
    std::vector<FileType> types;
    for (const QString& key : keys.value()) {
        if (key.size() < 2 || !key.startsWith(QLatin1Char('.'))) {
            continue;
        }
        const QString typeKey = read(key);
        if (typeKey.isEmpty()) {
            continue;
        }
        const QString command = read(typeKey + QStringLiteral("\\Shell\\Open\\Command"));
        if (command.trimmed().isEmpty()) {
            continue;
        }
        types.push_back({.extension = key,
                         .typeKey = typeKey,
                         .description = read(typeKey),
                         .iconValue = read(typeKey + QStringLiteral("\\DefaultIcon")),
                         .command = command});
    }
    // Checked before anything is returned, since a failed read may have made the loop skip a type
    // or leave a field empty.
    if (failed) {
        return *failed;
    }
    std::sort(types.begin(), types.end(), [](const FileType& a, const FileType& b) {
        return a.extension.compare(b.extension, Qt::CaseInsensitive) < 0;
    });
    return types;
}

FileType FileType::openedBy(const QString& program, const QString& extension, const QString& typeKey,
                            const QString& description) {
    return {.extension = extension,
            .typeKey = typeKey,
            .description = description,
            .iconValue = program + QStringLiteral(",0"),
            .command = QLatin1Char('"') + program + QStringLiteral("\" \"%1\"")};
}

} // namespace brenmoor::desktop
