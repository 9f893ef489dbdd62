#pragma once
// The MIME types the system already knows, from the compiled glob lists (mime/globs2) in
// its data folders; a type the system has for our extension is used instead of our own.

#include <QString>
#include <QStringList>
#include <utility>

namespace brenmoor::desktop {

class SystemMimeTypes {
public:
    // None: the type of our own is always used (an installation, which may land anywhere).
    SystemMimeTypes() = default;
    // The system's data folders (core::XdgPaths::dataDirs), without the user's data home,
    // which holds what we wrote last time rather than what the system knows.
    explicit SystemMimeTypes(QStringList dataDirs) : m_dataDirs(std::move(dataDirs)) {}

    // The type for a glob such as "*.gdb"; empty when none.
    QString typeForGlob(const QString& glob) const;

    // Path, size and time of each compiled list: they change when the system learns a type.
    QStringList stamps() const;

private:
    QStringList m_dataDirs;
};

} // namespace brenmoor::desktop
