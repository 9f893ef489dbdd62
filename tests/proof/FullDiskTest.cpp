// A full disk for real: a tmpfs of a few KiB (full-disk.sh mounts it in a mount namespace of
// its own and names it in $PROOF_TINY_FS). The disk is filled so that either the new file
// finds no room at all or only part of it fits (the system writes a page of it, then
// refuses the rest). The engine's save and the set-up run's registration must then name the
// file and the system's reason, leave the old file whole and leave no temporary file
// behind; a start with a file says nothing about the store.

#include "RecordingDialogs.h"
#include "app/Unit1.h"
#include "core/Exception.h"
#include "engine/TSession.h"
#include "registry/RegFileStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

using namespace brenmoor;
using test::RecordingDialogs;

namespace {

constexpr int PageSize = 4096;
const QString NoSpace = QStringLiteral("No space left on device");

// Fills the file system but for `pages` free pages.
void fill(const QString& dir, int pages) {
    QList<std::shared_ptr<QFile>> reserves;
    for (int i = 0; i < pages; ++i) {
        auto reserve = std::make_shared<QFile>(dir + QStringLiteral("/reserve%1").arg(i));
        QVERIFY(reserve->open(QIODevice::WriteOnly));
        QCOMPARE(reserve->write(QByteArray(PageSize, 'r')), PageSize);
        reserve->close();
        reserves << reserve;
    }
    QFile filler(dir + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(PageSize, 'f');
    while (filler.write(page) == PageSize) {
    }
    filler.close();
    for (const auto& reserve : reserves) {
        QVERIFY(reserve->remove());
    }
}

// Files in the folder other than the store, the filler and the reserves.
QStringList strays(const QString& dir, const QString& storeName) {
    QStringList out;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != storeName && name != QLatin1String("filler") && !name.startsWith(QLatin1String("reserve"))) {
            out << name;
        }
    }
    return out;
}

QByteArray write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return bytes;
}

} // namespace

class FullDiskTest : public QObject {
    Q_OBJECT

    QString m_dir;

private slots:
    void initTestCase() {
        m_dir = qEnvironmentVariable("PROOF_TINY_FS");
        if (m_dir.isEmpty()) {
            QSKIP("PROOF_TINY_FS names no small file system (full-disk.sh mounts one)");
        }
    }

    void cleanup() {
        QDir dir(m_dir);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            dir.remove(name);
        }
    }

    // Each file is larger than a page, so that with one page free part of it fits.
    void save_data() {
        QTest::addColumn<int>("freePages");
        QTest::newRow("no room at all") << 0;
        QTest::newRow("room for part of the new file") << 1;
    }

    // The engine's save, as the window's alias creation makes it.
    void save() {
        QFETCH(int, freePages);
        const QString config = m_dir + QStringLiteral("/engine.cfg");
        {
            engine::TSession first(config);
            for (int i = 0; i < 100; ++i) {
                first.AddAlias(QStringLiteral("OLD%1").arg(i), QStringLiteral("INTRBASE"),
                               {QStringLiteral("SERVER NAME=/srv/old%1.gdb").arg(i)});
            }
            first.SaveConfigFile();
        }
        QFile file(config);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY(before.size() > PageSize);
        fill(m_dir, freePages);

        engine::TSession session(config);
        session.AddAlias(QStringLiteral("NEW"), QStringLiteral("INTRBASE"),
                         {QStringLiteral("SERVER NAME=/srv/new.gdb")});
        QString message;
        try {
            session.SaveConfigFile();
        } catch (const core::Exception& e) {
            message = e.Message();
        }
        QVERIFY2(message.contains(config) && message.contains(NoSpace), qPrintable(message));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(strays(m_dir, QStringLiteral("engine.cfg")), QStringList());
    }

    void setUpRun_data() { save_data(); }

    // The set-up run of the window: its box names the store and the reason.
    void setUpRun() {
        QFETCH(int, freePages);
        const QString store = m_dir + QStringLiteral("/registry.reg");
        QByteArray kept = "REGEDIT4\n";
        for (int i = 0; i < 150; ++i) {
            kept += QStringLiteral("\n[HKEY_CURRENT_USER\\Keep\\K%1]\n@=\"kept\"\n").arg(i).toLatin1();
        }
        QVERIFY(kept.size() > PageSize);
        const QByteArray before = write(store, kept);
        fill(m_dir, freePages);
        registry::RegFileStore registry(store);
        engine::TSession session(m_dir + QStringLiteral("/engine.cfg"));
        RecordingDialogs dialogs;

        app::TfMain window({}, {registry, session, dialogs});
        window.FormCreate();
        QStringList boxes;
        for (const RecordingDialogs::Event& event : dialogs.events) {
            if (event.type == RecordingDialogs::Event::Type::Box) {
                boxes << event.text;
            }
        }
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.front().contains(store) && boxes.front().contains(NoSpace), qPrintable(boxes.front()));
        QCOMPARE(window.exitCode(), 1);
        QFile file(store);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(strays(m_dir, QStringLiteral("registry.reg")), QStringList());
    }

    // A start with a file registers too, but the store is no business of the user's there.
    void startWithFileIsSilent() {
        const QString store = m_dir + QStringLiteral("/registry.reg");
        const QByteArray before = write(store, "REGEDIT4\n");
        fill(m_dir, 0);
        registry::RegFileStore registry(store);
        engine::TSession session(m_dir + QStringLiteral("/engine.cfg"));
        RecordingDialogs dialogs;

        app::TfMain window({QByteArray("/srv/data/shop.gdb")}, {registry, session, dialogs});
        window.FormCreate();
        QCOMPARE(dialogs.events, QVector<RecordingDialogs::Event>());
        QVERIFY(!window.terminateRequested());
        QFile file(store);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

QTEST_MAIN(FullDiskTest)
#include "FullDiskTest.moc"
