// The window and its box on a scaled screen, as a person sees them: the letters in proportion,
// the picture sharp, the path shortened in the face drawn, the box's title whole. highdpi.sh
// runs it on X11 at several Xft.dpi settings and on a Wayland compositor scaled by 2;
// HIGHDPI_RATIO names the ratio that display was set up for.

#include "app/Unit1.h"
#include "components/Pathlab.h"
#include "engine/TSession.h"
#include "platform/Dialogs.h"
#include "registry/RegFileStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

using namespace brenmoor::app;
using brenmoor::platform::Dialogs;

namespace {

bool onWayland() {
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

// Where a widget lies on the window's picture, in the screen's pixels.
QRect onPicture(const QWidget& widget, qreal ratio) {
    const QRect r = widget.geometry();
    const int left = qRound(r.left() * ratio);
    const int top = qRound(r.top() * ratio);
    return {left, top, qRound((r.left() + r.width()) * ratio) - left, qRound((r.top() + r.height()) * ratio) - top};
}

// The bounding box of the dark pixels (text) in an area of a picture.
QRect ink(const QImage& picture, const QRect& area) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

// The title bar above a top-level window's client area, as the screen shows it. The frame's
// place is known in the window's pixels only, which a fractional ratio rounds: the bar's edge
// rows and columns are left out.
QImage titleBar(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QImage bar = window.screen()
                           ->grabWindow(0, frame.x(), frame.y(), frame.width(), client.y() - frame.y())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    return bar.copy(bar.rect().adjusted(2, 2, -2, -2));
}

// The columns of a title bar that hold its text: the group of columns unlike the bar's own
// colour (each row's commonest) nearest to the middle, set apart from the icon and the
// buttons by more than the bar's height.
std::optional<std::pair<int, int>> titleText(const QImage& bar) {
    QList<bool> marked(bar.width(), false);
    for (int y = 0; y < bar.height(); ++y) {
        QHash<QRgb, int> counts;
        for (int x = 0; x < bar.width(); ++x) {
            ++counts[bar.pixel(x, y)];
        }
        const QRgb background = std::max_element(counts.cbegin(), counts.cend()).key();
        for (int x = 0; x < bar.width(); ++x) {
            marked[x] = marked[x] || bar.pixel(x, y) != background;
        }
    }
    std::optional<std::pair<int, int>> best;
    const int middle = bar.width() / 2;
    const auto distance = [middle](std::pair<int, int> group) {
        return group.first > middle ? group.first - middle : group.second < middle ? middle - group.second : 0;
    };
    for (int x = 0; x < bar.width();) {
        if (!marked[x]) {
            ++x;
            continue;
        }
        std::pair<int, int> group{x, x};
        for (int gap = 0; x < bar.width() && gap <= bar.height(); ++x) {
            gap = marked[x] ? 0 : gap + 1;
            if (marked[x]) {
                group.second = x;
            }
        }
        if (!best || distance(group) < distance(*best)) {
            best = group;
        }
    }
    return best;
}

// The window manager draws a frame some time after the window is active: a title bar has
// settled once it shows a title and looks as it did the last time. Keeps the last look.
bool settled(const QImage& bar, QImage& last) {
    const bool same = !bar.isNull() && bar == last && titleText(bar).has_value();
    last = bar;
    return same;
}

// Whether the columns [from, to] of one title bar appear whole somewhere in another.
bool showsColumns(const QImage& bar, const QImage& reference, std::pair<int, int> columns) {
    const int width = columns.second - columns.first + 1;
    if (bar.height() != reference.height()) {
        return false;
    }
    for (int offset = 0; offset + width <= bar.width(); ++offset) {
        bool same = true;
        for (int y = 0; same && y < bar.height(); ++y) {
            for (int x = 0; same && x < width; ++x) {
                same = bar.pixel(offset + x, y) == reference.pixel(columns.first + x, y);
            }
        }
        if (same) {
            return true;
        }
    }
    return false;
}

} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lettersGrowWithTheScale_data();
    void lettersGrowWithTheScale();
    void pictureStaysSharp();
    void pathShortenedInTheFaceDrawn();
    void accentedCapitalsKeepTheirMarks();
    void dropDownRowsScaleWithTheScreen();
    void boxShowsItsWholeTitle();

private:
    qreal m_ratio = 1.0;
    // The window is only drawn: it registers nothing and creates no alias.
    brenmoor::registry::RegFileStore m_store{brenmoor::registry::RegistryStore::defaultPath()};
    brenmoor::engine::TSession m_session;
    Dialogs m_dialogs;
    std::unique_ptr<TfMain> m_window;
    QImage m_picture; // the window as drawn, in the screen's pixels
};

void HighDpiTest::initTestCase() {
    bool valid = false;
    const double expected = qEnvironmentVariable("HIGHDPI_RATIO").toDouble(&valid);
    QVERIFY2(valid, "HIGHDPI_RATIO names the pixel ratio of the display (highdpi.sh sets it)");
    m_ratio = qGuiApp->devicePixelRatio();
    QCOMPARE(m_ratio, expected);

    m_window = std::make_unique<TfMain>(QList<QByteArray>{"/srv/db/shop.gdb"}, Services{m_store, m_session, m_dialogs});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The path is set on the shown window, so that it is shortened on the screen it is drawn on.
    m_window->lblDatabase->SetCaption(QStringLiteral("/srv/archive/2001/sales/east/region/office/shop.gdb"));
    // Qt scales the window by the ratio; the layout itself keeps the designed client size.
    QCOMPARE(m_window->size(), QSize(314, 322));
    m_picture = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(1.0);
    QCOMPARE(m_picture.size(), QSize(qRound(314 * m_ratio), qRound(322 * m_ratio)));
}

void HighDpiTest::cleanupTestCase() {
    m_window.reset();
}

void HighDpiTest::lettersGrowWithTheScale_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("inkAtOne"); // the text's ink at a ratio of 1, in "MS Sans Serif"
    QTest::newRow("Database:") << QStringLiteral("Label1") << QSize(47, 9);
    QTest::newRow("Alias Name:") << QStringLiteral("Label5") << QSize(55, 9);
    QTest::newRow("SQLPASSTHRU MODE:") << QStringLiteral("Label2") << QSize(116, 10);
}

void HighDpiTest::lettersGrowWithTheScale() {
    QFETCH(QString, label);
    QFETCH(QSize, inkAtOne);
    const auto* control = m_window->findChild<QLabel*>(label);
    QVERIFY(control != nullptr);
    const QRect text = ink(m_picture, onPicture(*control, m_ratio));
    QVERIFY2(!text.isEmpty(), "the label shows no text");
    // A bitmap face keeps its height and only its letters' places scale: both must grow with the
    // ratio. The scaled face is another design, hence the margin.
    const double wider = text.width() / (inkAtOne.width() * m_ratio);
    const double higher = text.height() / (inkAtOne.height() * m_ratio);
    const QByteArray found = QStringLiteral("the text's ink is %1x%2 pixels, %3 and %4 times the expected")
                                 .arg(text.width())
                                 .arg(text.height())
                                 .arg(wider, 0, 'f', 2)
                                 .arg(higher, 0, 'f', 2)
                                 .toUtf8();
    if (m_ratio == 1.0) {
        QVERIFY2(text.size() == inkAtOne, found.constData());
    } else {
        QVERIFY2(wider > 0.85 && wider < 1.15, found.constData());
        QVERIFY2(higher > 0.85 && higher < 1.15, found.constData());
    }
}

void HighDpiTest::pictureStaysSharp() {
    // Enlarged by the whole part of the ratio, pixel for pixel, at the top left of its area.
    const int factor = std::max(1, int(m_ratio));
    QImage expected(QSize(32, 32) * factor, QImage::Format_RGB32);
    expected.fill(m_window->palette().color(QPalette::Window));
    QPainter painter(&expected);
    painter.drawImage(0, 0,
                      QImage(QStringLiteral(":/icons/image1.ico"))
                          .scaled(expected.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.end();
    const QRect area = onPicture(*m_window->Image1, m_ratio);
    QCOMPARE(m_picture.copy(QRect(area.topLeft(), expected.size())), expected);

    // On a scaled screen the window icon also offers the sizes a scaled desktop asks for, none
    // of them smoothed; at a ratio of 1 it is the form's own, 16 and 32 pixels.
    const QIcon icon = m_window->windowIcon();
    const bool scaled = !qFuzzyCompare(m_ratio, 1.0);
    for (const int side : {16, 32, 48, 64}) {
        QCOMPARE(icon.availableSizes().contains(QSize(side, side)), side <= 32 || scaled);
    }
    if (scaled) {
        // Each enlarged from the largest designed picture whose side divides its own.
        for (const auto& [side, from] : {std::pair{48, 16}, {64, 32}, {96, 32}, {128, 32}}) {
            const QImage designed = icon.pixmap(QSize(from, from), 1.0).toImage();
            QCOMPARE(icon.pixmap(QSize(side, side), 1.0).toImage(),
                     designed.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
}

void HighDpiTest::pathShortenedInTheFaceDrawn() {
    const auto* path = m_window->lblDatabase;
    QVERIFY2(path->text() != path->Caption(), "the path must be long enough to be shortened");
    QVERIFY(path->text().endsWith(QStringLiteral("shop.gdb")));
    // Measured in another face than the one drawn, the text would run into the label's edge
    // and be cut there.
    const QRect area = onPicture(*path, m_ratio);
    const QRect text = ink(m_picture, area);
    QVERIFY2(
        text.right() < area.right() - 1,
        qPrintable(
            QStringLiteral("the text reaches column %1 of a label ending at %2").arg(text.right()).arg(area.right())));
}

// The path label's text as drawn is as high as the same text drawn alone, where nothing can
// cut it: no row of the accents' marks above the first line is lost. At a ratio of 1 the
// text keeps its place.
void HighDpiTest::accentedCapitalsKeepTheirMarks() {
    auto* path = m_window->lblDatabase;
    const QString caption = path->Caption();
    path->SetCaption(QStringLiteral("/\u00d6st/\u00c5re/\u00c9n.gdb"));
    QCOMPARE(path->text(), path->Caption());
    QImage drawn = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    drawn.setDevicePixelRatio(1.0);
    const QRect text = ink(drawn, onPicture(*path, m_ratio));

    QImage alone(QSize(400, 100) * m_ratio, QImage::Format_RGB32);
    alone.setDevicePixelRatio(m_ratio);
    alone.fill(Qt::white);
    QPainter painter(&alone);
    painter.setFont(path->font());
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, 50), path->text());
    painter.end();
    alone.setDevicePixelRatio(1.0);
    const QRect whole = ink(alone, alone.rect());
    QVERIFY2(text.height() == whole.height(),
             qPrintable(QStringLiteral("the label's text is %1 pixels high, %2 when drawn alone")
                            .arg(text.height())
                            .arg(whole.height())));
    if (qFuzzyCompare(m_ratio, 1.0)) {
        QCOMPARE(path->contentsMargins(), QMargins());
    }
    path->SetCaption(caption);
}

void HighDpiTest::dropDownRowsScaleWithTheScreen() {
    // Qt scales the rows with the whole window: in the window's pixels they stay 13 high, whatever
    // line height Qt measures for Tahoma.
    QComboBox* box = m_window->cboPassThru;
    box->showPopup();
    const QAbstractItemView* list = box->view();
    const bool shown = QTest::qWaitForWindowExposed(list->window());
    QList<int> heights;
    for (int row = 0; row < box->count(); ++row) {
        heights << list->visualRect(box->model()->index(row, 0)).height();
    }
    // Closed before any check, so that the next test starts without it.
    box->hidePopup();
    QVERIFY(shown);
    QCOMPARE(heights, QList<int>({13, 13, 13}));
}

void HighDpiTest::boxShowsItsWholeTitle() {
    if (onWayland()) {
        QSKIP("Wayland gives no client the screen's pixels");
    }
    // The narrowest box the program shows, as the window manager draws its title bar, and then
    // the same box made wide enough for any title: the title there must be found whole in the
    // first picture.
    QImage bar;
    QImage wideBar;
    QTimer watcher;
    watcher.setInterval(50);
    const QDeadlineTimer deadline(30000);
    connect(&watcher, &QTimer::timeout, [&bar, &wideBar, &deadline] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && deadline.hasExpired()) {
            box->reject(); // and the test fails below
            return;
        }
        if (box == nullptr || QApplication::activeWindow() != box) {
            return;
        }
        if (box->width() < 600) {
            if (settled(titleBar(*box), bar)) {
                box->setFixedWidth(600);
            }
        } else if (settled(titleBar(*box), wideBar) && wideBar.width() > bar.width()) {
            box->accept();
        }
    });
    watcher.start();
    m_dialogs.showMessage(Dialogs::Kind::Information, QStringLiteral("Alias Created."));
    watcher.stop();
    QVERIFY2(!wideBar.isNull(), "the box never became active with its title bar drawn");
    const std::optional<std::pair<int, int>> title = titleText(wideBar);
    QVERIFY2(title, "no title found on the widened box");
    if (!showsColumns(bar, wideBar, *title)) {
        bar.save(QDir::temp().filePath(QStringLiteral("brenmoor-box-title.png")));
        QFAIL("the box's title bar does not show the whole title (its picture: brenmoor-box-title.png in the "
              "temporary folder)");
    }
}

QTEST_MAIN(HighDpiTest)
#include "HighDpiTest.moc"
