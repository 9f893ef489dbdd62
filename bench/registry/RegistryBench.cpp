// What a start costs the registry store: RegisterExtension when the entries are in place
// already (every start after the first) and when none are (the first), beside the floor of
// reading and parsing the same file, for stores of 100, 10,000 and 100,000 keys.
// Run from a folder on a real disk: the files are made in the current folder, since the
// writes' fsync is part of the cost.

#include "components/ShellExt.h"
#include "core/AtomicFile.h"
#include "registry/RegFile.h"
#include "registry/RegFileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

using namespace brenmoor::registry;
using namespace brenmoor::components;

namespace {

QTemporaryDir& workDir() {
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/registry-bench-XXXXXX"));
    return dir;
}

// A store of other programs' file types: extension keys, type keys and their subkeys,
// one default value on each, until there are `keys` keys.
QByteArray otherTypes(int keys) {
    RegFile file;
    for (int i = 0; static_cast<int>(file.keyCount()) < keys; ++i) {
        const QString type = QStringLiteral("Vendor.Document.%1").arg(i);
        const QString extension = QStringLiteral(".x%1").arg(i);
        const std::pair<QString, QString> entries[] = {
            {extension, type},
            {type, QStringLiteral("Document of kind %1").arg(i)},
            {type + QStringLiteral("\\DefaultIcon"), QStringLiteral("/usr/lib/vendor/app%1,0").arg(i)},
            {type + QStringLiteral("\\Shell\\Open\\Command"),
             QStringLiteral("\"/usr/lib/vendor/app%1\" \"%2\"").arg(i).arg(QStringLiteral("%1"))},
        };
        for (const auto& [key, value] : entries) {
            if (static_cast<int>(file.keyCount()) >= keys) {
                break;
            }
            file.setString(HKEY_CLASSES_ROOT, key, QString(), value);
        }
    }
    return file.serialize();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// The window's settings (app/ShellExtSettings.h) but the icon: loading it is no cost of the
// store, and at some 45 us a sixth of an unchanged registration at 100 keys.
void setUp(TShellExt& ext) {
    ext.SetIconIndex(0);
    ext.SetExtDescription(QStringLiteral("InterBase Database File"));
    ext.SetFileDescription(QStringLiteral("InterBase Database"));
    ext.SetExtension(QStringLiteral(".gdb"));
    ext.SetOpenWith(QStringLiteral("[Self]"));
    ext.SetOpenWithMe(true);
    ext.SetParamString(QStringLiteral("%1"));
}

bool registerWithFreshStore(const QString& path) {
    // A new process starts with an empty copy of the file.
    RegFileStore store(path);
    TShellExt ext(store);
    setUp(ext);
    return ext.RegisterExtension();
}

struct Fixture {
    QByteArray without;  // other programs' types only
    QString withoutPath; // that file
    QString withPath;    // the same with this program's entries in place
};

const Fixture& fixture(int keys) {
    static std::map<int, Fixture> made;
    auto it = made.find(keys);
    if (it == made.end()) {
        Fixture f;
        f.without = otherTypes(keys);
        f.withoutPath = workDir().filePath(QStringLiteral("without-%1.reg").arg(keys));
        f.withPath = workDir().filePath(QStringLiteral("with-%1.reg").arg(keys));
        writeFile(f.withoutPath, f.without);
        writeFile(f.withPath, f.without);
        if (!registerWithFreshStore(f.withPath)) {
            qFatal("cannot prepare %s", qPrintable(f.withPath));
        }
        it = made.emplace(keys, std::move(f)).first;
    }
    return it->second;
}

void counters(benchmark::State& state, const QString& path) {
    state.counters["keys"] = static_cast<double>(state.range(0));
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}

void BM_ReadAndParse(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RegFile file;
        const auto read = brenmoor::core::AtomicFile(f.withPath).read();
        const brenmoor::core::Result<> parsed =
            read.ok() ? file.parse(read.value().bytes) : brenmoor::core::Result<>(read.error());
        if (!parsed) {
            state.SkipWithError(qPrintable(parsed.error().message()));
            break;
        }
        benchmark::DoNotOptimize(file.keyCount());
    }
    counters(state, f.withPath);
}

void BM_RegisterUnchanged(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!registerWithFreshStore(f.withPath)) {
            state.SkipWithError("RegisterExtension failed");
            break;
        }
    }
    counters(state, f.withPath);
}

void BM_RegisterEverythingChanged(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    const QString path = workDir().filePath(QStringLiteral("changing-%1.reg").arg(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(path, f.without);
        state.ResumeTiming();
        if (!registerWithFreshStore(path)) {
            state.SkipWithError("RegisterExtension failed");
            break;
        }
    }
    counters(state, path);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ReadAndParse)->Apply(sizes);
BENCHMARK(BM_RegisterUnchanged)->Apply(sizes);
BENCHMARK(BM_RegisterEverythingChanged)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    if (!workDir().isValid()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Files made and the program's own first-call costs paid before anything is timed.
    for (const int keys : {100, 10000, 100000}) {
        registerWithFreshStore(fixture(keys).withPath);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
