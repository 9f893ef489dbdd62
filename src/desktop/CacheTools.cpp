/*
 * Runs each cache tool as a child process and turns its outcome into a Result. The three public
 * functions only choose the program and its arguments; run finds it, starts it, waits and judges
 * how it ended. The calls block, so the caller stands still until the tool ends or a time limit
 * passes.
 */
#include "desktop/CacheTools.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace brenmoor::desktop::cachetools {

namespace {

core::Result<> run(const QString& name, const QStringList& args) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        // Without it the desktop goes on reading its old cache, which knows nothing of ours.
        return core::fail(QStringLiteral("%1 was not found").arg(name));
    }
    QProcess process;
    // Error output joins normal output, so the one readAll below picks up both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(30000)) {
        return core::fail(QStringLiteral("%1 could not be started: %2").arg(name, process.errorString()));
    }
    if (!process.waitForFinished(120000)) {
        process.kill();
        // The killed process gets up to five seconds to end before the QProcess object is
        // destroyed.
        process.waitForFinished(5000);
        return core::fail(QStringLiteral("%1 did not finish").arg(name));
    }
    // An exit code means something only after a normal exit, so a crash counts as failure by
    // itself.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed().right(300);
        // The output is filled in last, so a "%1" inside it is not taken for a placeholder.
        return core::fail(QStringLiteral("%1 failed with exit code %2%3")
                              .arg(name)
                              .arg(process.exitCode())
                              .arg(output.isEmpty() ? QString() : QStringLiteral(": ") + output));
    }
    return {};
}

} // namespace

core::Result<> updateMimeDatabase(const QString& mimeFolder) {
    return run(QStringLiteral("update-mime-database"), {mimeFolder});
}

core::Result<> updateDesktopDatabase(const QString& applicationsFolder) {
    return run(QStringLiteral("update-desktop-database"), {QStringLiteral("-q"), applicationsFolder});
}

core::Result<> updateIconCache(const QString& themeFolder) {
    // The theme's index is the system's; the home's folder of the theme holds none.
    return run(QStringLiteral("gtk-update-icon-cache"),
               {QStringLiteral("--quiet"), QStringLiteral("--ignore-theme-index"), themeFolder});
}

} // namespace brenmoor::desktop::cachetools
