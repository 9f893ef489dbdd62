#include "desktop/DesktopEntry.h"

#include "core/BackslashEscape.h"

namespace brenmoor::desktop {

using core::BackslashEscape;

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Characters that make an Exec argument need quotes.
bool needsQuotes(const QString& arg) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (arg.isEmpty()) {
        return true;
    }
    for (const QChar c : arg) {
        if (reserved.contains(c)) {
            return true;
        }
    }
    return false;
}

QString quoteArgument(const QString& arg) {
    QString out;
    const bool quoted = needsQuotes(arg);
    if (quoted) {
        out += QLatin1Char('"');
    }
    for (const QChar c : arg) {
        if (c == QLatin1Char('%')) {
            out += QStringLiteral("%%");
            continue;
        }
        // Inside double quotes these four keep their meaning only behind a backslash.
        if (quoted &&
            (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    if (quoted) {
        out += QLatin1Char('"');
    }
    return out;
}

// What starts a program whose path holds a %: the shell runs its first argument.
const QString shellStart = QStringLiteral("exec \"$0\" \"$@\"");

// The string value of a line in the file, its escapes undone.
QString unescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s')) {
            out += QLatin1Char(' ');
        } else if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (next == QLatin1Char('t')) {
            out += QLatin1Char('\t');
        } else if (next == QLatin1Char('r')) {
            out += QLatin1Char('\r');
        } else {
            out += next;
        }
    }
    return out;
}

// An Exec value split into its arguments as a launcher splits it: blanks separate them,
// double quotes group, and inside quotes a backslash takes the next " ` $ or \ literally;
// %% stands for %.
QStringList execArguments(const QString& exec) {
    static const QString escapable = QStringLiteral("\"`$\\");
    QStringList out;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size() && escapable.contains(exec[i + 1])) {
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (isBlank(c)) {
            if (inArgument) {
                out << current.replace(QStringLiteral("%%"), QStringLiteral("%"));
                current.clear();
                inArgument = false;
            }
        } else {
            quoted = c == QLatin1Char('"');
            if (!quoted) {
                current += c;
            }
            inArgument = true;
        }
    }
    if (inArgument) {
        out << current.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return out;
}

// The shell's placeholders for the opened file are all this long.
constexpr qsizetype placeholderLength = 2;

// Where a placeholder for the opened file stands in an argument, or -1.
qsizetype findPlaceholder(const QString& arg) {
    for (const char* p : {"%1", "%L", "%l"}) {
        const qsizetype at = arg.indexOf(QLatin1String(p));
        if (at >= 0) {
            return at;
        }
    }
    return -1;
}

} // namespace

QStringList DesktopEntry::splitCommand(const QString& command, const QString& knownProgram) {
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = command.size();
    if (!knownProgram.isEmpty()) {
        const QString head = QLatin1Char('"') + knownProgram + QLatin1Char('"');
        if (command.startsWith(head) && (command.size() == head.size() || isBlank(command[head.size()]))) {
            out << knownProgram;
            i = head.size();
        }
    }
    while (true) {
        while (i < n && isBlank(command[i])) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        if (command[i] == QLatin1Char('"')) {
            qsizetype close = -1;
            for (qsizetype j = i + 1; j < n; ++j) {
                if (command[j] == QLatin1Char('"') && (j + 1 == n || isBlank(command[j + 1]))) {
                    close = j;
                    break;
                }
            }
            if (close < 0) {
                out << command.mid(i + 1);
                break;
            }
            out << command.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            qsizetype j = i;
            while (j < n && !isBlank(command[j])) {
                ++j;
            }
            out << command.mid(i, j - i);
            i = j;
        }
    }
    return out;
}

QString DesktopEntry::execFromArguments(const QStringList& given) {
    QStringList arguments = given;
    // GLib looks the program up before it turns %% back into %, and so drops an entry
    // whose program path holds a %; a shell started by name then runs the program.
    if (!arguments.isEmpty() && arguments.front().contains(QLatin1Char('%'))) {
        arguments = QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), shellStart} + arguments;
    }
    const qsizetype firstArgument = arguments.size() - given.size() + 1;
    QStringList parts;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& arg = arguments[index];
        if (index < firstArgument) {
            parts << quoteArgument(arg);
            continue;
        }
        if (arg == QLatin1String("%*")) {
            continue; // "all further arguments": a desktop start passes only the file
        }
        const qsizetype at = findPlaceholder(arg);
        if (at < 0) {
            parts << quoteArgument(arg);
            continue;
        }
        // A field code must stand outside quotes; text around it is quoted on its own
        // and joined to it, which the launcher reads as one argument.
        QString joined;
        if (at > 0) {
            joined += quoteArgument(arg.left(at));
        }
        joined += QStringLiteral("%f");
        if (at + placeholderLength < arg.size()) {
            joined += quoteArgument(arg.mid(at + placeholderLength));
        }
        parts << joined;
    }
    return parts.join(QLatin1Char(' '));
}

QString DesktopEntry::escapeValue(const QString& value) {
    QString out;
    static const BackslashEscape escapes({{u'\n', u'n'}, {u'\t', u't'}, {u'\r', u'r'}});
    escapes.append(out, value);
    if (out.startsWith(QLatin1Char(' '))) {
        out.replace(0, 1, QStringLiteral("\\s"));
    }
    return out;
}

QByteArray DesktopEntry::text() const {
    QString t = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.4\n");
    auto line = [&t](const char* key, const QString& value) {
        if (!value.isEmpty()) {
            t += QLatin1String(key) + QLatin1Char('=') + escapeValue(value) + QLatin1Char('\n');
        }
    };
    auto list = [&t](const char* key, const QStringList& values) {
        if (!values.isEmpty()) {
            QString joined;
            for (const QString& v : values) {
                joined += escapeValue(v) + QLatin1Char(';');
            }
            t += QLatin1String(key) + QLatin1Char('=') + joined + QLatin1Char('\n');
        }
    };
    line("Name", name);
    line("Comment", comment);
    line("Icon", icon);
    line("TryExec", program);
    line("Exec", exec);
    t += QStringLiteral("Terminal=false\n");
    if (noDisplay) {
        t += QStringLiteral("NoDisplay=true\n");
    }
    list("Categories", categories);
    list("MimeType", mimeTypes);
    return t.toUtf8();
}

QString DesktopEntry::startedProgram(const QByteArray& entryText) {
    bool inMainGroup = false;
    for (const QString& line : QString::fromUtf8(entryText).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line.trimmed() == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals < 0 || line.left(equals).trimmed() != QLatin1String("Exec")) {
            continue;
        }
        qsizetype start = equals + 1;
        while (start < line.size() && isBlank(line[start])) {
            ++start;
        }
        const QStringList args = execArguments(unescapeValue(line.mid(start)));
        if (args.size() > 3 && args[0] == QLatin1String("/bin/sh") && args[1] == QLatin1String("-c") &&
            args[2] == shellStart) {
            return args[3];
        }
        return args.value(0);
    }
    return {};
}

} // namespace brenmoor::desktop
