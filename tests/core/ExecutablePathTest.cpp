// The running program's path as /proc/self/exe gives it, also after the file was replaced.

#include "core/ExecutablePath.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace executablepath = brenmoor::core::executablepath;

TEST(ExecutablePath, DropsTheDeletedMarkOnlyWhenAFileStandsThere) {
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("my tool"));
    QFile f(present);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString gone = dir.filePath(QStringLiteral("gone"));

    const struct {
        QString link, expected;
    } cases[] = {
        {.link = present, .expected = present},
        // replaced by an update: the new file
        {.link = present + QStringLiteral(" (deleted)"), .expected = present},
        // really gone: as reported
        {.link = gone + QStringLiteral(" (deleted)"), .expected = gone + QStringLiteral(" (deleted)")},
        {.link = dir.filePath(QStringLiteral("a (deleted) b")),
         .expected = dir.filePath(QStringLiteral("a (deleted) b"))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(executablepath::fromProcLink(c.link), c.expected) << c.link.toStdString();
    }
}

TEST(ExecutablePath, CurrentIsThisTestProgram) {
    // The file this program was started by, whatever the build calls it and wherever it lies.
    const QString started = QString::fromStdString(testing::internal::GetArgvs().at(0));
    EXPECT_EQ(executablepath::current(), QFileInfo(started).canonicalFilePath());
}
