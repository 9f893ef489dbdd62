#include "core/PathShortener.h"
#include "PlainShortening.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pathshortener = brenmoor::core::pathshortener;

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
    EXPECT_EQ(pathshortener::shorten(QString::fromUtf8(c.text), c.width, sixPixelsEach).toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathShortenerTable,
    testing::Values(
        // Drive paths: the classic rule, quirks included.
        Case{.text = R"(C:\Data\shop.gdb)", .width = 120, .shown = R"(C:\Data\shop.gdb)"},
        Case{.text = R"(C:\Archive\Sales.gdb)", .width = 120, .shown = R"(C:\Archive\Sales.gdb)"}, // exactly 120 px
        Case{.text = R"(C:\Archive\Sales1.gdb)", .width = 120, .shown = R"(C:\...\Sales1.gdb)"},
        Case{.text = R"(C:\Archive\Sales\db.gdb)", .width = 120, .shown = R"(C:\...\Sales\db.gdb)"},
        Case{.text = R"(C:\Archive\2001\Sales\East\db.gdb)", .width = 120, .shown = R"(C:\...\East\db.gdb)"},
        Case{.text = R"(C:\Program Files\Data\Archive\2001\Sales\orders.gdb)",
             .width = 120,
             .shown = R"(C:\...\orders.gdb)"},
        Case{.text = R"(C:\Archive\customer-orders-2001.gdb)",
             .width = 120,
             .shown = R"(C:\...\customer-orders-2001.gdb)"},
        Case{.text = R"(C:\customer-orders-archive.gdb)",
             .width = 120,
             .shown = R"(C:\...\customer-orders-archive.gdb)"},
        Case{.text = R"(customer-orders-archive-2001.gdb)",
             .width = 120,
             .shown = R"(customer-orders-archive-2001.gdb)"},
        Case{.text = R"(C:customer-orders-archive-2001.gdb)",
             .width = 120,
             .shown = R"(C:customer-orders-archive-2001.gdb)"},
        Case{.text = R"(C:\Archive\Sales\East\West\)", .width = 120, .shown = R"(C:\...\East\West\)"},
        Case{.text = R"(C:\\Archive\Sales\East\db.gdb)", .width = 120, .shown = R"(C:\...\East\db.gdb)"},
        Case{.text = R"(d:\Archive\Sales\db.gdb)", .width = 120, .shown = R"(d:\...\Sales\db.gdb)"},
        Case{.text = "", .width = 120, .shown = ""},
        // Roots other than a drive, and relative paths.
        Case{.text = "/srv/db/shop.gdb", .width = 120, .shown = "/srv/db/shop.gdb"},
        Case{.text = "/srv/archive/sales/db.gdb", .width = 120, .shown = "/.../sales/db.gdb"},
        Case{.text = "/home/ann/data/archive/2001/sales/orders.gdb", .width = 120, .shown = "/.../orders.gdb"},
        Case{.text = "/customer-orders-archive-2001.gdb", .width = 120, .shown = "/customer-orders-archive-2001.gdb"},
        Case{.text = R"(/srv/a\b\c\d\e\f\db.gdb)", .width = 120, .shown = R"(/.../a\b\c\d\e\f\db.gdb)"},
        Case{.text = "/srv/archive/sales/east/", .width = 120, .shown = "/.../sales/east/"},
        Case{.text = R"(\\Server\Share\Data\Sales\db.gdb)", .width = 120, .shown = R"(\\Server\Share\...\db.gdb)"},
        Case{.text = R"(\\Server\customer-orders-archive.gdb)",
             .width = 120,
             .shown = R"(\\Server\customer-orders-archive.gdb)"},
        Case{.text = R"(\\Server\Share\customer-orders-2001.gdb)",
             .width = 120,
             .shown = R"(\\Server\Share\customer-orders-2001.gdb)"},
        Case{.text = R"(\\customer-orders-archive-server)",
             .width = 120,
             .shown = R"(\\customer-orders-archive-server)"},
        Case{.text = R"(\Archive\Sales\East\db.gdb)", .width = 120, .shown = R"(\...\East\db.gdb)"},
        Case{.text = R"(Archive\Sales\East\db.gdb)", .width = 120, .shown = R"(...\East\db.gdb)"},
        Case{.text = "Archive/Sales/East/db.gdb", .width = 120, .shown = ".../East/db.gdb"},
        Case{.text = R"(Archive/Sales\customer-orders-2001.gdb)",
             .width = 120,
             .shown = R"(...\customer-orders-2001.gdb)"},
        // A label 0 pixels wide keeps the root, "..." and the name.
        Case{.text = R"(C:\Archive\Sales\db.gdb)", .width = 0, .shown = R"(C:\...\db.gdb)"},
        Case{.text = "/srv/archive/sales/db.gdb", .width = 0, .shown = "/.../db.gdb"},
        Case{.text = "", .width = 0, .shown = ""},
        // One character: no drive, and nothing read past it.
        Case{.text = "C", .width = 0, .shown = "C"}));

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
            const QString shown = pathshortener::shorten(path, limit, measure);
            // Too wide is allowed only for the shortest form there is.
            EXPECT_TRUE(measure(shown) <= limit || shown == pathshortener::shorten(path, 0, measure))
                << path.toStdString() << " in " << limit << " px: " << shown.toStdString();
        }
    }
}

// A font need not give the same characters the same width in another order (tabs, kerning):
// what must fit is the text shown, not its characters in the order they were cut in.
TEST(PathShortener, MeasuresTheTextShownNotItsCharacters) {
    const auto measure = [](const QString& text) {
        return static_cast<int>(text.size()) * 6 + (text.endsWith(QLatin1String("...")) ? 0 : 30);
    };
    EXPECT_EQ(pathshortener::shorten(QStringLiteral(R"(C:\Archive\Sales\db.gdb)"), 120, measure),
              QStringLiteral(R"(C:\...\db.gdb)"));
}

// The rule written out plainly (PlainShortening.h, which the fuzz targets share): one folder
// at a time, measuring each text on the way. The shortener must show the same.
TEST(PathShortener, ShowsWhatDroppingOneFolderAtATimeShows) {
    const auto narrowDots = [](const QString& text) {
        int w = 0;
        for (const QChar c : text) {
            w += c == u'.' ? 2 : (c == u'W' ? 11 : 5);
        }
        return w;
    };
    const QStringList paths{
        R"(C:\Archive\2001\Sales\East\db.gdb)",
        R"(C:\\Archive\\\Sales\East\db.gdb)",
        R"(C:x\y\WW\z.gdb)",
        R"(C:\Archive\Sales\East\West\)",
        R"(C:\customer-orders.gdb)",
        R"(C:\\\\)",
        "/srv/archive/sales/db.gdb",
        "/srv//WWW/a/b/c/d/e/f/db.gdb",
        "/srv/archive/sales/east/",
        R"(/srv/a\b\WW\c/d.gdb)",
        R"(\\Server\Share\Archive\2001\WW\db.gdb)",
        R"(\\Server\Share\\Sales\)",
        R"(\\\Server\Share\db.gdb)",
        R"(\Archive\Sales\db.gdb)",
        "Archive/Sales/East/db.gdb",
        R"(Archive/Sales\East\db.gdb)",
        "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q",
        "//",
    };
    for (const QString& path : paths) {
        for (int limit = 0; limit <= narrowDots(path) + 1; ++limit) {
            for (const auto& measure :
                 {pathshortener::WidthMeasure(sixPixelsEach), pathshortener::WidthMeasure(narrowDots)}) {
                EXPECT_EQ(pathshortener::shorten(path, limit, measure).toStdString(),
                          brenmoor::test::plainShortening(path, limit, measure).toStdString())
                    << path.toStdString() << " in " << limit << " px";
            }
        }
    }
}

// A path of 64 KiB with thousands of folders opens the window at once: its texts are
// measured a few dozen times, not once for each folder.
TEST(PathShortener, LongPathIsMeasuredAFewTimes) {
    int measured = 0;
    const auto counting = [&measured](const QString& text) {
        ++measured;
        return sixPixelsEach(text);
    };
    QString folders;
    while (folders.size() < 65536) {
        folders += QStringLiteral("f/");
    }
    const struct {
        QString path, shown;
    } cases[] = {
        {.path = QStringLiteral("/") + folders + QStringLiteral("shop.gdb"),
         .shown = QStringLiteral("/.../f/f/f/shop.gdb")},
        {.path = QStringLiteral("C:\\") + QString(folders).replace(u'/', u'\\') + QStringLiteral("shop.gdb"),
         .shown = QStringLiteral(R"(C:\...\f\f\shop.gdb)")},
    };
    for (const auto& c : cases) {
        measured = 0;
        EXPECT_EQ(pathshortener::shorten(c.path, 120, counting), c.shown);
        EXPECT_LE(measured, 64) << c.shown.toStdString();
    }
}

} // namespace
