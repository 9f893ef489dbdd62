#pragma once
// An edit of the user's mimeapps.list (which application opens which file type) that
// changes only the lines it must and keeps every other line, comment and group as found.

#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace brenmoor::desktop {

class MimeAppsList {
public:
    // Fails when the bytes are no text that can be edited safely (not UTF-8, a NUL byte),
    // saying why; the file must then be left as it is.
    core::Result<> parse(const QByteArray& bytes);
    QByteArray bytes() const;
    bool changed() const { return m_changed; }

    // The desktop IDs listed for a type in a group; empty when there is no such line.
    QStringList list(const QString& group, const QString& type) const;
    // Replaces the effective line (the last one for the type), or adds one at the end of
    // the group, creating the group when missing. An empty list removes every line for the type.
    void setList(const QString& group, const QString& type, const QStringList& ids);

    // The set-up run: the application comes first under [Default Applications] and
    // [Added Associations], and leaves [Removed Associations].
    void makeDefault(const QString& type, const QString& desktopId);
    // A normal start: the application joins the end of [Added Associations] unless the
    // user removed it; a default that the user chose stays.
    void addAssociation(const QString& type, const QString& desktopId);

    static constexpr const char* defaultGroup = "Default Applications";
    static constexpr const char* addedGroup = "Added Associations";
    static constexpr const char* removedGroup = "Removed Associations";

private:
    struct Line {
        QString text; // without the line break
        bool crlf = false;
    };

    std::vector<Line> m_lines;
    bool m_finalNewline = true;
    bool m_changed = false;
};

} // namespace brenmoor::desktop
