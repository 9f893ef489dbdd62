#include "components/Pathlab.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>
#include <QtTest>
#include <memory>

using namespace brenmoor::components;

namespace {

// A label in a window, exactly as wide as `shown` in its own font: the widest text the
// shortening rule may pick, since every longer candidate holds more characters.
void fitTo(TPathLabel& label, const QString& shown) {
    label.resize(QFontMetrics(label.font()).horizontalAdvance(shown), label.height());
}

} // namespace

class PathLabelTest : public QObject {
    Q_OBJECT

private slots:
    void showsShortenedTextAndKeepsCaption_data();
    void showsShortenedTextAndKeepsCaption();
    void widenedLabelShowsMoreOnlyWhenAssignedAgain();
    void measuresInTheLabelsFont();
    void roomForMarksFollowsTheFont();
    void windowOwnerGivesLineHeight();
    void otherOwnersKeepGeometry_data();
    void otherOwnersKeepGeometry();
};

void PathLabelTest::showsShortenedTextAndKeepsCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fits") << R"(C:\Data\shop.gdb)"
                          << R"(C:\Data\shop.gdb)";
    QTest::newRow("drive") << R"(C:\Archive\2001\Sales\East\db.gdb)"
                           << R"(C:\...\East\db.gdb)";
    QTest::newRow("slash") << "/srv/archive/sales/db.gdb"
                           << "/.../sales/db.gdb";
    QTest::newRow("markup") << R"(C:\<b>x</b>&amp;.gdb)"
                            << R"(C:\<b>x</b>&amp;.gdb)";
    QTest::newRow("line breaks and other control characters")
        << QStringLiteral("/srv/new\nline\tx\x01\x1b\x7f\u2028.gdb")
        << QStringLiteral("/srv/new\u240Aline\u2409x\u2401\u241B\u2421\u2424.gdb");
    QTest::newRow("empty") << ""
                           << "";
}

void PathLabelTest::showsShortenedTextAndKeepsCaption() {
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QWidget window;
    TPathLabel label(&window);
    fitTo(label, shown);
    label.SetCaption(caption);

    QCOMPARE(label.Caption(), caption);
    QCOMPARE(label.property("Caption").toString(), caption);
    const QLabel& plain = label;
    QCOMPARE(plain.text(), shown);
    // Names holding "<" or "&" are painted as they are.
    QCOMPARE(plain.textFormat(), Qt::PlainText);

    // A screen reader reads what the screen shows, and finds the full path on request, as
    // does the mouse pointer.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), shown);
    QCOMPARE(accessible->text(QAccessible::Description), caption);
    QCOMPARE(label.toolTip(), caption);
}

void PathLabelTest::widenedLabelShowsMoreOnlyWhenAssignedAgain() {
    const QString path = QStringLiteral(R"(C:\Archive\Sales\East\db.gdb)");
    QWidget window;
    TPathLabel label(&window);
    fitTo(label, QStringLiteral(R"(C:\...\East\db.gdb)"));
    label.SetCaption(path);
    QCOMPARE(label.text(), QStringLiteral(R"(C:\...\East\db.gdb)"));

    fitTo(label, path);
    QCOMPARE(label.text(), QStringLiteral(R"(C:\...\East\db.gdb)"));
    label.setFont(QFont(label.font().family(), 4));
    QCOMPARE(label.text(), QStringLiteral(R"(C:\...\East\db.gdb)"));

    label.setProperty("Caption", path);
    QCOMPARE(label.text(), path);
    QCOMPARE(label.Caption(), path);
}

// The marks of Ö, É and Å rise above Tahoma's ascent at 11 pixels (9) by two pixels: the text
// moves down by as much, and back when the font becomes one whose marks fit (the bitmap face
// the window has at a ratio of 1).
void PathLabelTest::roomForMarksFollowsTheFont() {
    const auto face = [](const char* file) {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file));
        QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
        font.setPixelSize(11);
        return font;
    };
    const QFont tahoma = face("tahoma.ttf");
    const QFont bitmap = face("ms_sans_serif.ttf");
    QVERIFY2(QFontInfo(tahoma).family() != QFontInfo(bitmap).family(), "the faces of fonts-wine are not installed");
    QWidget window;
    TPathLabel label(&window);
    label.setFont(tahoma);
    QCOMPARE(label.contentsMargins(), QMargins(0, 2, 0, 0));
    label.setFont(bitmap);
    QCOMPARE(label.contentsMargins(), QMargins());
}

void PathLabelTest::measuresInTheLabelsFont() {
    const QString path = QStringLiteral("/home/ann/data/archive/2001/sales/orders.gdb");
    QWidget window;
    TPathLabel label(&window);
    const QFontMetrics metrics(label.font());

    label.resize(metrics.horizontalAdvance(path), label.height());
    label.SetCaption(path);
    QCOMPARE(label.text(), path);

    label.resize(metrics.horizontalAdvance(path) - 1, label.height());
    label.SetCaption(path);
    QVERIFY2(label.text() != path, qPrintable(label.text()));
    QVERIFY(label.text().startsWith(QStringLiteral("/.../")));
    QVERIFY(label.text().endsWith(QStringLiteral("/orders.gdb")));
    QVERIFY(metrics.horizontalAdvance(label.text()) <= label.width());
}

void PathLabelTest::windowOwnerGivesLineHeight() {
    QWidget window;
    QFont big = window.font();
    big.setPixelSize(40);
    window.setFont(big);
    const QSize before = QLabel(&window).size();

    const TPathLabel label(&window);
    QCOMPARE(label.height(), QFontMetrics(big).height());
    QVERIFY(label.height() != before.height());
    QCOMPARE(label.width(), before.width());
}

void PathLabelTest::otherOwnersKeepGeometry_data() {
    QTest::addColumn<bool>("withOwner");
    QTest::newRow("no owner") << false;
    QTest::newRow("owner that is not a window") << true;
}

// Such a label keeps Qt's default size, and neither a long text nor showing it (Qt fits an
// unresized child without a layout to its text when shown) changes it.
void PathLabelTest::otherOwnersKeepGeometry() {
    QFETCH(bool, withOwner);
    QWidget window;
    QFont big = window.font();
    big.setPixelSize(40);
    window.setFont(big);
    auto* panel = new QWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QWidget* owner = withOwner ? panel : nullptr;
    const QSize defaultSize = QLabel(owner).size();
    std::unique_ptr<TPathLabel> unowned;
    TPathLabel* label = nullptr;
    if (withOwner) {
        label = new TPathLabel(owner);
    } else {
        unowned = std::make_unique<TPathLabel>();
        label = unowned.get();
    }
    QCOMPARE(label->size(), defaultSize);

    label->SetCaption(QStringLiteral("/a/very/long/path/that/is/far/wider/than/the/label/as/it/stands.gdb"));
    label->show();
    QCoreApplication::processEvents();
    QCOMPARE(label->size(), defaultSize);
}

QTEST_MAIN(PathLabelTest)
#include "PathLabelTest.moc"
