// What the load and fault scripts need besides the session and registry tools:
//   proof_tool register STORE PROGRAM   registers ".gdb" for PROGRAM in the store file, as a
//                                        start of the program does; prints "OK" or why not
//   proof_tool dump engine|registry FILE prints the file's aliases (names) or values
//                                        ("ROOT\key\name=value"), sorted, one a line; exit 3
//                                        with the parser's message when the file does not parse
//   proof_tool hold-lock FILE SECONDS    takes FILE's lock as every writer does (its folder's
//                                        flock), prints "LOCKED" and keeps it for SECONDS

#include "LockHolder.h"
#include "app/ShellExtSettings.h"
#include "components/ShellExt.h"
#include "core/LocaleNotice.h"
#include "engine/EngineConfig.h"
#include "registry/RegFile.h"
#include "registry/RegFileStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <unistd.h>

using namespace brenmoor;

namespace {

int usage() {
    std::fprintf(stderr, "usage: proof_tool register STORE PROGRAM | dump engine|registry FILE | "
                         "hold-lock FILE SECONDS\n");
    return 2;
}

void print(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

int registerType(const QString& store, const QString& program) {
    registry::RegFileStore file(store);
    components::TShellExt ext(file);
    app::setUpShellExt(ext);
    ext.SetOpenWithMe(false);
    ext.SetOpenWith(program);
    if (!ext.RegisterExtension()) {
        print(ext.lastFailure().value_or(QStringLiteral("failed")));
        return 1;
    }
    print(QStringLiteral("OK"));
    return 0;
}

int dump(const QString& kind, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 3;
    }
    const QByteArray bytes = file.readAll();
    QStringList lines;
    core::Result<> parsed;
    if (kind == QLatin1String("engine")) {
        engine::EngineConfig config;
        parsed = config.parse(bytes);
        if (parsed) {
            for (const engine::Alias& alias : config.aliases()) {
                lines << alias.name;
            }
        }
    } else if (kind == QLatin1String("registry")) {
        registry::RegFile reg;
        parsed = reg.parse(bytes);
        if (parsed) {
            // Every key is reached from the roots down, so the dump does not depend on the
            // file's order.
            const std::pair<registry::HKEY, const char*> roots[] = {{registry::HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
                                                                    {registry::HKEY_CURRENT_USER, "HKEY_CURRENT_USER"}};
            for (const auto& [root, rootName] : roots) {
                QStringList pending = reg.subKeys(root, QString());
                while (!pending.isEmpty()) {
                    const QString key = pending.takeLast();
                    for (const QString& sub : reg.subKeys(root, key)) {
                        pending << key + QLatin1Char('\\') + sub;
                    }
                    if (const registry::RegFile::Key* found = reg.find(root, key)) {
                        for (const registry::RegFile::Value& value : found->values) {
                            lines << QStringLiteral("%1\\%2\\%3=%4")
                                         .arg(QLatin1String(rootName), key, value.name, value.data);
                        }
                    }
                }
            }
        }
    } else {
        return usage();
    }
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(parsed.error().message()));
        return 3;
    }
    lines.sort();
    for (const QString& line : lines) {
        print(line);
    }
    return 0;
}

int holdLock(const QString& path, int seconds) {
    // The lock every writer of the file takes, held as a writer in the middle of a save.
    const int fd = test::lockFolderOf(path);
    if (fd < 0) {
        print(QStringLiteral("cannot lock the folder of %1").arg(path));
        return 1;
    }
    print(QStringLiteral("LOCKED"));
    std::fflush(stdout);
    QThread::sleep(static_cast<unsigned long>(seconds));
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    brenmoor::core::localenotice::hush();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("register")) {
        return registerType(args[2], args[3]);
    }
    if (args.size() == 4 && args[1] == QLatin1String("dump")) {
        return dump(args[2], args[3]);
    }
    if (args.size() == 4 && args[1] == QLatin1String("hold-lock")) {
        return holdLock(args[2], args[3].toInt());
    }
    return usage();
}
