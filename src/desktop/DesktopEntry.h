#pragma once
// Text of an XDG desktop entry (.desktop file), and the conversion of a registered open
// command ("program" "%1") into an Exec line that a desktop launcher splits back into
// exactly the same arguments, whatever blanks, quotes, dollars or backslashes they hold.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brenmoor::desktop {

class DesktopEntry {
public:
    QString name;
    QString comment;
    QString icon;    // a theme name or an absolute file; empty for none
    QString program; // TryExec
    QString exec;    // already in Exec syntax (see execFromArguments)
    QStringList mimeTypes;
    QStringList categories;
    bool noDisplay = false;

    QByteArray text() const;

    // Splits an open command the way the registration writes it: an argument in double
    // quotes runs to the quote that is followed by a blank or the end, so a quote inside a
    // path does not end it; anything else runs to the next blank. Nothing is unescaped,
    // as the registration escapes nothing. When the command starts with knownProgram in
    // quotes, that is taken whole as the first argument.
    static QStringList splitCommand(const QString& command, const QString& knownProgram = {});

    // The Exec value for a program and its arguments: the shell's placeholders "%1" and
    // "%L" become the field code %f, standing outside quotes; every other argument is
    // quoted and escaped where it needs to be, and a literal % is doubled. The result is
    // the logical value; text() adds the escapes of the file's string syntax.
    static QString execFromArguments(const QStringList& arguments);

    // Escapes for a string value in the file: backslash, line feed, tab, return.
    static QString escapeValue(const QString& value);

    // The program that the Exec line of an entry's text starts (through the shell that
    // execFromArguments puts in front of a path with a %, too); empty when there is none.
    static QString startedProgram(const QByteArray& entryText);
};

} // namespace brenmoor::desktop
