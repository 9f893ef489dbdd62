// Which database paths are kept as given and how the others are taken against the current
// folder, decided by the text alone.

#include "core/DatabasePath.h"

#include <gtest/gtest.h>

namespace databasepath = brenmoor::core::databasepath;

namespace {

struct Case {
    const char* path;
    const char* resolved;
    const char* currentFolder = "/home/ann";
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.path << "\" in " << c.currentFolder;
}

class DatabasePathTable : public testing::TestWithParam<Case> {};

TEST_P(DatabasePathTable, ResolvesByTheTextAlone) {
    const Case& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    const QString resolved = databasepath::resolved(path, QString::fromUtf8(c.currentFolder));
    EXPECT_EQ(resolved.toStdString(), c.resolved);
    EXPECT_EQ(databasepath::isKeptAsGiven(path), !path.isEmpty() && resolved == path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DatabasePathTable,
    testing::Values(
        // Kept as given: this system's absolute paths, drives, shares and server forms.
        Case{.path = "/srv/db/shop.gdb", .resolved = "/srv/db/shop.gdb"},
        Case{.path = "/srv//db/./shop.gdb", .resolved = "/srv//db/./shop.gdb"},
        Case{.path = R"(C:\Data\Sales\shop.gdb)", .resolved = R"(C:\Data\Sales\shop.gdb)"},
        Case{.path = "c:/data/shop.gdb", .resolved = "c:/data/shop.gdb"},
        Case{.path = R"(\\server\share\db\shop.gdb)", .resolved = R"(\\server\share\db\shop.gdb)"},
        Case{.path = "dbhost:/srv/shop.gdb", .resolved = "dbhost:/srv/shop.gdb"},
        Case{.path = R"(db:C:\Data\shop.gdb)", .resolved = R"(db:C:\Data\shop.gdb)"},
        Case{.path = "dbhost:shop.gdb", .resolved = "dbhost:shop.gdb"},
        Case{.path = "\xc3\xa9\xc3\xa9:/srv/shop.gdb", .resolved = "\xc3\xa9\xc3\xa9:/srv/shop.gdb"},
        // Relative: a colon first, one character before it, or a separator before it.
        Case{.path = ":shop.gdb", .resolved = "/home/ann/:shop.gdb"},
        Case{.path = ":/shop.gdb", .resolved = "/home/ann/:/shop.gdb"},
        Case{.path = "C:shop.gdb", .resolved = "/home/ann/C:shop.gdb"},
        Case{.path = R"(1:\shop.gdb)", .resolved = R"(/home/ann/1:\shop.gdb)"},
        Case{.path = "\xf0\x9d\x94\xa1:/shop.gdb", .resolved = "/home/ann/\xf0\x9d\x94\xa1:/shop.gdb"},
        Case{.path = "db/host:shop.gdb", .resolved = "/home/ann/db/host:shop.gdb"},
        Case{.path = R"(db\host:shop.gdb)", .resolved = R"(/home/ann/db\host:shop.gdb)"},
        Case{.path = R"(\Data\shop.gdb)", .resolved = R"(/home/ann/\Data\shop.gdb)"},
        // Relative paths: "." and doubled separators go, ".." stays.
        Case{.path = "shop.gdb", .resolved = "/home/ann/shop.gdb"},
        Case{.path = "./db//../shop.gdb", .resolved = "/home/ann/db/../shop.gdb"},
        Case{.path = "-platform", .resolved = "/home/ann/-platform"},
        Case{.path = "shop.gdb", .resolved = "/shop.gdb", .currentFolder = "/"},
        Case{.path = "db/", .resolved = "/home/ann/db", .currentFolder = "/home/ann/"},
        Case{.path = "", .resolved = ""}));

} // namespace
