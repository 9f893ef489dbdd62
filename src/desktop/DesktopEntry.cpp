#include "desktop/DesktopEntry.h"

#include "core/BackslashEscape.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace brenmoor::desktop {

namespace {

// The template cut at its variables (@NAME@, as configure_file reads them): the text
// before each variable, the variables' names, and the text after the last one.
struct Pieces {
    QStringList literals;
    QStringList variables;
};

Pieces split(const QByteArray& templateText) {
    static const QRegularExpression variable(QStringLiteral("@(TRY_EXEC|EXEC|MIME_TYPE)@"));
    const QString text = QString::fromUtf8(templateText);
    Pieces pieces;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = variable.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pieces.literals << text.mid(done, match.capturedStart() - done);
        pieces.variables << match.captured(1);
        done = match.capturedEnd();
    }
    pieces.literals << text.mid(done);
    return pieces;
}

// An argument of Exec: in double quotes when it holds a blank or a character that a shell
// would read, and inside them ", `, $ and \ keep their meaning only behind a backslash. A
// literal % is doubled everywhere.
QString execArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    static const QString escaped = QStringLiteral("\"`$\\");
    const bool quoted = std::any_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); });
    QString out;
    for (const QChar c : argument) {
        if (c == QLatin1Char('%')) {
            out += QLatin1Char('%');
        } else if (quoted && escaped.contains(c)) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    return quoted ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

// A string value in the file: backslash, line feed, tab and return escaped. The values here
// start with the program's absolute path or a quote, never with a blank.
QString fileValue(const QString& value) {
    static const core::BackslashEscape escapes({{u'\n', u'n'}, {u'\t', u't'}, {u'\r', u'r'}});
    QString out;
    escapes.append(out, value);
    return out;
}

// The values of TryExec and of Exec before its field code, escaped for the file.
QString tryExecValue(const QString& program) {
    return fileValue(program);
}

QString execValue(const QString& program) {
    QString exec = execArgument(program);
    // GLib looks the program up before it turns %% back into %, and so drops an entry whose
    // program path holds a %; a shell started by name then runs the program.
    if (program.contains(QLatin1Char('%'))) {
        exec = QStringLiteral("/bin/sh -c ") + execArgument(QStringLiteral("exec \"$0\" \"$@\"")) + QLatin1Char(' ') +
               exec;
    }
    return fileValue(exec);
}

} // namespace

QByteArray entry::filled(const QByteArray& templateText, const QString& program, const QString& mimeType) {
    const Pieces pieces = split(templateText);
    QString out = pieces.literals.front();
    for (qsizetype i = 0; i < pieces.variables.size(); ++i) {
        const QString& name = pieces.variables[i];
        out += name == QLatin1String("TRY_EXEC") ? tryExecValue(program)
               : name == QLatin1String("EXEC")   ? execValue(program)
                                                 : mimeType;
        out += pieces.literals[i + 1];
    }
    return out.toUtf8();
}

bool entry::isFilledIn(const QByteArray& templateText, const QByteArray& text) {
    QStringList literals = split(templateText).literals;
    for (QString& literal : literals) {
        literal = QRegularExpression::escape(literal);
    }
    // A value stays on its line.
    const QRegularExpression filled(QRegularExpression::anchoredPattern(literals.join(QStringLiteral("[^\\n]*"))));
    return filled.match(QString::fromUtf8(text)).hasMatch();
}

} // namespace brenmoor::desktop
