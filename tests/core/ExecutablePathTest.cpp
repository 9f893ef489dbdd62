// The running program's path as /proc/self/exe gives it, also after the file was replaced.

#include "core/ExecutablePath.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using brenmoor::core::ExecutablePath;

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
        {present, present},
        {present + QStringLiteral(" (deleted)"), present}, // replaced by an update: the new file
        {gone + QStringLiteral(" (deleted)"), gone + QStringLiteral(" (deleted)")}, // really gone: as reported
        {dir.filePath(QStringLiteral("a (deleted) b")), dir.filePath(QStringLiteral("a (deleted) b"))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExecutablePath::fromProcLink(c.link), c.expected) << c.link.toStdString();
    }
}

TEST(ExecutablePath, CurrentIsThisTestProgram) {
    const QString self = ExecutablePath::current();
    EXPECT_TRUE(QFileInfo(self).isAbsolute());
    EXPECT_EQ(QFileInfo(self).fileName(), QStringLiteral("test_core_executablepath"));
}
