#include "core/PathShortener.h"

#include <gtest/gtest.h>

using brenmoor::core::PathShortener;

namespace {

// A fixed-pitch font: 6 pixels a character, so a 120-pixel label holds 20 characters.
int sixPixelsEach(const QString& text) {
    return static_cast<int>(text.size()) * 6;
}

struct Case {
    const char* text;
    int width;
    const char* shown;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.text << " in " << c.width << " px";
}

class PathShortenerTable : public testing::TestWithParam<Case> {};

TEST_P(PathShortenerTable, ShowsExpectedText) {
    const Case& c = GetParam();
    EXPECT_EQ(PathShortener::shorten(QString::fromUtf8(c.text), c.width, sixPixelsEach).toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathShortenerTable,
    testing::Values(
        // Drive paths: the classic rule, quirks included.
        Case{R"(C:\Data\shop.gdb)", 120, R"(C:\Data\shop.gdb)"},
        Case{R"(C:\Archive\Sales.gdb)", 120, R"(C:\Archive\Sales.gdb)"}, // exactly 120 px
        Case{R"(C:\Archive\Sales1.gdb)", 120, R"(C:\...\Sales1.gdb)"},
        Case{R"(C:\Archive\Sales\db.gdb)", 120, R"(C:\...\Sales\db.gdb)"},
        Case{R"(C:\Archive\2001\Sales\East\db.gdb)", 120, R"(C:\...\East\db.gdb)"},
        Case{R"(C:\Program Files\Data\Archive\2001\Sales\orders.gdb)", 120, R"(C:\...\orders.gdb)"},
        Case{R"(C:\Archive\customer-orders-2001.gdb)", 120, R"(C:\...\customer-orders-2001.gdb)"},
        Case{R"(C:\customer-orders-archive.gdb)", 120, R"(C:\...\customer-orders-archive.gdb)"},
        Case{R"(customer-orders-archive-2001.gdb)", 120, R"(customer-orders-archive-2001.gdb)"},
        Case{R"(C:customer-orders-archive-2001.gdb)", 120, R"(C:customer-orders-archive-2001.gdb)"},
        Case{R"(C:\Archive\Sales\East\West\)", 120, R"(C:\...\East\West\)"},
        Case{R"(C:\\Archive\Sales\East\db.gdb)", 120, R"(C:\...\East\db.gdb)"},
        Case{R"(d:\Archive\Sales\db.gdb)", 120, R"(d:\...\Sales\db.gdb)"}, Case{"", 120, ""},
        // Roots other than a drive, and relative paths.
        Case{"/srv/db/shop.gdb", 120, "/srv/db/shop.gdb"}, Case{"/srv/archive/sales/db.gdb", 120, "/.../sales/db.gdb"},
        Case{"/home/ann/data/archive/2001/sales/orders.gdb", 120, "/.../orders.gdb"},
        Case{"/customer-orders-archive-2001.gdb", 120, "/customer-orders-archive-2001.gdb"},
        Case{R"(/srv/a\b\c\d\e\f\db.gdb)", 120, R"(/.../a\b\c\d\e\f\db.gdb)"},
        Case{"/srv/archive/sales/east/", 120, "/.../sales/east/"},
        Case{R"(\\Server\Share\Data\Sales\db.gdb)", 120, R"(\\Server\Share\...\db.gdb)"},
        Case{R"(\\Server\customer-orders-archive.gdb)", 120, R"(\\Server\customer-orders-archive.gdb)"},
        Case{R"(\Archive\Sales\East\db.gdb)", 120, R"(\...\East\db.gdb)"},
        Case{R"(Archive\Sales\East\db.gdb)", 120, R"(...\East\db.gdb)"},
        Case{"Archive/Sales/East/db.gdb", 120, ".../East/db.gdb"},
        Case{R"(Archive/Sales\customer-orders-2001.gdb)", 120, R"(...\customer-orders-2001.gdb)"},
        // A label 0 pixels wide keeps the root, "..." and the name.
        Case{R"(C:\Archive\Sales\db.gdb)", 0, R"(C:\...\db.gdb)"}, Case{"/srv/archive/sales/db.gdb", 0, "/.../db.gdb"},
        Case{"", 0, ""}));

// With a proportional font the text that is measured must be the text that is shown.
TEST(PathShortener, MeasuresTheTextItShows) {
    // Dots are narrow, everything else is 10 pixels.
    const auto measure = [](const QString& text) {
        int w = 0;
        for (const QChar c : text) {
            w += c == u'.' ? 2 : 10;
        }
        return w;
    };
    for (const QString& path :
         {QStringLiteral(R"(C:\Archive\Sales\East\db.gdb)"), QStringLiteral("/srv/archive/sales/east/db.gdb"),
          QStringLiteral(R"(\\Server\Share\Data\Sales\East\db.gdb)")}) {
        for (int limit = 0; limit <= measure(path); ++limit) {
            const QString shown = PathShortener::shorten(path, limit, measure);
            // Too wide is allowed only for the shortest form there is.
            EXPECT_TRUE(measure(shown) <= limit || shown == PathShortener::shorten(path, 0, measure))
                << path.toStdString() << " in " << limit << " px: " << shown.toStdString();
        }
    }
}

} // namespace
