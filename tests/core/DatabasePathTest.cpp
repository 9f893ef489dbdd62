// Which database names are kept as given, in which form, and how the others are taken against
// the current folder, decided by the text alone.

#include "core/DatabasePath.h"

#include <gtest/gtest.h>

namespace databasepath = brenmoor::core::databasepath;

namespace {

using Form = databasepath::Form;

// One row of the table: a name and what all three functions must answer for it. The rows use
// designated initializers, which C++ accepts only in declaration order, so a new field must go
// where the existing rows can still name theirs in sequence. The text fields are plain pointers to
// string literals, which live as long as the program, so copying a row is harmless.
struct Case {
    const char* path;
    Form form;
    // Left null by the rows that are not Relative, so "/srv//db/./shop.gdb" must come back with
    // its doubled separator and its "." intact, while the Relative row "./db//../shop.gdb" has to
    // spell out "/home/ann/db/../shop.gdb".
    const char* resolved = nullptr; // when made whole; else the path as given
    // Only two rows replace this, both to check the joint: "/" with "shop.gdb" gives "/shop.gdb",
    // not "//shop.gdb", and the trailing separator of "/home/ann/" is not doubled either.
    const char* currentFolder = "/home/ann";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// otherwise a failing row is shown as raw bytes. The folder is printed because "shop.gdb" occurs
// twice and differs only there.
void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.path << "\" in " << c.currentFolder;
}

// Holds no state; it gives the test GetParam() and the suite name that the instantiation below
// must repeat.
class DatabasePathTable : public testing::TestWithParam<Case> {};

// Runs once for each row. The checks are EXPECT, not ASSERT, so a wrong form does not hide what
// the other two functions answered for the same name.
TEST_P(DatabasePathTable, ResolvesByTheTextAlone) {
    const Case& c = GetParam();
    // Decoding matters for the host's length: the row starting "\xf0\x9d\x94\xa1:" has four bytes
    // and two UTF-16 units before the colon but a single character, so it is Relative, while
    // "\xc3\xa9\xc3\xa9:" has two characters and is a Server.
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(databasepath::formOf(path), c.form);
    // Compared as UTF-8 bytes, the encoding the table is written in. A null expectation falls back
    // to the path itself.
    EXPECT_EQ(databasepath::resolved(path, QString::fromUtf8(c.currentFolder)).toStdString(),
              c.resolved != nullptr ? c.resolved : c.path);
    // Follows from the form, so the table needs no field for it. The empty name counts as Relative
    // and so is not kept as given, even though it resolves to an empty text.
    EXPECT_EQ(databasepath::isKeptAsGiven(path), c.form != Form::Relative);
}

// Each row becomes its own test, numbered by position, so a row put in the middle renumbers those
// after it. Many rows stand in pairs on either side of a limit: port 65535 is a Server and 65536
// is not, "[::F]" is an address and "[::g]" is not. Ports go by value, not by digit count:
// "0000065535" passes, and 4294967297, which would wrap to 1 in 32 bits, must still be refused.
INSTANTIATE_TEST_SUITE_P(
    Paths, DatabasePathTable,
    testing::Values(
        // This system's absolute paths, drives and shares.
        Case{.path = "/srv/db/shop.gdb", .form = Form::Absolute},
        Case{.path = "/srv//db/./shop.gdb", .form = Form::Absolute},
        Case{.path = R"(C:\Data\Sales\shop.gdb)", .form = Form::OtherSystem},
        Case{.path = "c:/data/shop.gdb", .form = Form::OtherSystem}, Case{.path = "Z:/", .form = Form::OtherSystem},
        Case{.path = R"(A:\x.gdb)", .form = Form::OtherSystem}, Case{.path = "a:/x.gdb", .form = Form::OtherSystem},
        Case{.path = "z:/x.gdb", .form = Form::OtherSystem},
        Case{.path = R"(\\server\share\db\shop.gdb)", .form = Form::OtherSystem},
        // On a server: a host of two characters or more, a port from 0 to 65535 or a service,
        // IPv6 in brackets, and the protocols' prefixes.
        Case{.path = "dbhost:/srv/shop.gdb", .form = Form::Server}, Case{.path = "db:shop.gdb", .form = Form::Server},
        Case{.path = R"(db:C:\Data\shop.gdb)", .form = Form::Server},
        Case{.path = "\xc3\xa9\xc3\xa9:/srv/shop.gdb", .form = Form::Server},
        Case{.path = "127.0.0.1/3095:/srv/data/remote.gdb", .form = Form::Server},
        Case{.path = "db/0:shop.gdb", .form = Form::Server}, Case{.path = "db/65535:shop.gdb", .form = Form::Server},
        Case{.path = "db/00000:shop.gdb", .form = Form::Server},
        Case{.path = "db/0000065535:shop.gdb", .form = Form::Server},
        Case{.path = "host/gds_db:/srv/shop.gdb", .form = Form::Server},
        Case{.path = "db/host:shop.gdb", .form = Form::Server},
        Case{.path = "db/fb-3.0:shop.gdb", .form = Form::Server},
        Case{.path = "[::1]:/srv/shop.gdb", .form = Form::Server},
        Case{.path = "[::1]/3095:/srv/shop.gdb", .form = Form::Server},
        Case{.path = "[fe80::1%eth0]/gds_db:shop.gdb", .form = Form::Server},
        Case{.path = "[::ffff:127.0.0.1]:shop.gdb", .form = Form::Server},
        Case{.path = "[::a]:shop.gdb", .form = Form::Server}, Case{.path = "[::A]:shop.gdb", .form = Form::Server},
        Case{.path = "[::F]:shop.gdb", .form = Form::Server},
        Case{.path = "inet://dbhost/srv/shop.gdb", .form = Form::Server},
        Case{.path = "inet:/dbhost/shop.gdb", .form = Form::Server}, // a host named inet
        Case{.path = "inet4://dbhost:3095/srv/shop.gdb", .form = Form::Server},
        Case{.path = "INET6://[::1]/srv/shop.gdb", .form = Form::Server},
        Case{.path = "wnet://dbhost/C:/Data/shop.gdb", .form = Form::Server},
        Case{.path = "xnet://C:/Data/shop.gdb", .form = Form::Server},
        // Relative: a colon first, one character before it (a drive's own folder), a separator,
        // a port beyond 65535, an empty port, a bracket left open or holding no address.
        Case{.path = ":shop.gdb", .form = Form::Relative, .resolved = "/home/ann/:shop.gdb"},
        Case{.path = ":/shop.gdb", .form = Form::Relative, .resolved = "/home/ann/:/shop.gdb"},
        Case{.path = ":db:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/:db:shop.gdb"},
        Case{.path = "C:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/C:shop.gdb"},
        Case{.path = "C:", .form = Form::Relative, .resolved = "/home/ann/C:"},
        Case{.path = R"(1:\shop.gdb)", .form = Form::Relative, .resolved = R"(/home/ann/1:\shop.gdb)"},
        Case{.path = "\xf0\x9d\x94\xa1:/shop.gdb",
             .form = Form::Relative,
             .resolved = "/home/ann/\xf0\x9d\x94\xa1:/shop.gdb"},
        Case{.path = "d/3095:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/d/3095:shop.gdb"},
        Case{.path = "db/65536:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/db/65536:shop.gdb"},
        Case{.path = "db/123456:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/db/123456:shop.gdb"},
        Case{.path = "db/4294967297:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/db/4294967297:shop.gdb"},
        Case{.path = "db/:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/db/:shop.gdb"},
        Case{.path = "db/a/b:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/db/a/b:shop.gdb"},
        Case{.path = "db/3095", .form = Form::Relative, .resolved = "/home/ann/db/3095"},
        Case{.path = R"(db\host:shop.gdb)", .form = Form::Relative, .resolved = R"(/home/ann/db\host:shop.gdb)"},
        Case{.path = "[::1/3095:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/[::1/3095:shop.gdb"},
        Case{.path = "[]:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/[]:shop.gdb"},
        Case{.path = "[db]:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/[db]:shop.gdb"},
        Case{.path = "[::g]:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/[::g]:shop.gdb"},
        Case{.path = "[::1%]:shop.gdb", .form = Form::Relative, .resolved = "/home/ann/[::1%]:shop.gdb"},
        Case{.path = "[::1]shop.gdb", .form = Form::Relative, .resolved = "/home/ann/[::1]shop.gdb"},
        Case{.path = "ftp//dbhost/shop.gdb", .form = Form::Relative, .resolved = "/home/ann/ftp/dbhost/shop.gdb"},
        Case{.path = R"(\Data\shop.gdb)", .form = Form::Relative, .resolved = R"(/home/ann/\Data\shop.gdb)"},
        // Relative paths: "." and doubled separators go, ".." stays.
        Case{.path = "shop.gdb", .form = Form::Relative, .resolved = "/home/ann/shop.gdb"},
        Case{.path = "./db//../shop.gdb", .form = Form::Relative, .resolved = "/home/ann/db/../shop.gdb"},
        Case{.path = "-platform", .form = Form::Relative, .resolved = "/home/ann/-platform"},
        Case{.path = "shop.gdb", .form = Form::Relative, .resolved = "/shop.gdb", .currentFolder = "/"},
        Case{.path = "db/", .form = Form::Relative, .resolved = "/home/ann/db", .currentFolder = "/home/ann/"},
        Case{.path = "", .form = Form::Relative, .resolved = ""}));

} // namespace
