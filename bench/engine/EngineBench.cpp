// One alias added through the session and saved (start, add, locked re-read, merge,
// fsynced atomic write) to a configuration that already holds N aliases.

#include "engine/EngineConfig.h"
#include "engine/TSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace brenmoor::engine;

namespace {

// Builds the fixture in memory through the engine's own writer; the names are numbered, so 3
// aliases give ALIAS0 to ALIAS2, none of which can equal the NEWALIAS added later.
QByteArray configOf(int aliases) {
    brenmoor::engine::EngineConfig config;
    for (int i = 0; i < aliases; ++i) {
        config.append({QStringLiteral("ALIAS%1").arg(i),
                       QStringLiteral("INTRBASE"),
                       {{QStringLiteral("SERVER NAME"), QStringLiteral("/data/db%1.gdb").arg(i)},
                        {QStringLiteral("USER NAME"), QStringLiteral("sysdba")},
                        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED NOAUTOCOMMIT")},
                        {QStringLiteral("SQLQRYMODE"), QStringLiteral("SERVER")}}});
    }
    return config.bytes();
}

// The base text is built once, before the loop, and put back on disk ahead of each pass, because a
// saved pass changes the file and the next would otherwise start with NEWALIAS present.
void BM_AddAndSaveAlias(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    const QByteArray base = configOf(static_cast<int>(state.range(0)));
    const QStringList list = {QStringLiteral("SERVER NAME=/data/new.gdb"), QStringLiteral("USER NAME=sysdba"),
                              QStringLiteral("SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT"),
                              QStringLiteral("SQLQRYMODE=SERVER")};
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The inner scope closes the file, flushing Qt's buffer, before the clock resumes and
            // the session uses the path.
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(base) != base.size()) {
                // SkipWithError only marks the run as failed, so the break is needed to leave the
                // loop.
                state.SkipWithError("cannot write the fixture");
                break;
            }
        }
        state.ResumeTiming();
        TSession session(path, 65001, 65001);
        session.AddAlias(QStringLiteral("NEWALIAS"), QStringLiteral("INTRBASE"), list);
        session.SaveConfigFile();
    }
}

} // namespace

// Wall time is reported because waiting on fsync uses hardly any processor time.
BENCHMARK(BM_AddAndSaveAlias)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
