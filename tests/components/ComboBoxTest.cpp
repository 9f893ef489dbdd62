#include "components/ComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>
#include <QtTest>

using brenmoor::components::TComboBox;

class ComboBoxTest : public QObject {
    Q_OBJECT

private slots:
    void rowsAreMadeWhenAListFirstOpens_data();
    void rowsAreMadeWhenAListFirstOpens();
};

void ComboBoxTest::rowsAreMadeWhenAListFirstOpens_data() {
    QTest::addColumn<int>("itemHeight");
    QTest::newRow("one pixel") << 1;
    QTest::newRow("designed") << 13;
    QTest::newRow("scaled") << 26;
}

// Nothing of the rows is built for a window that shows its boxes closed; once open, a box's
// rows are as high as it says, its list is below it, and the window's boxes share one style,
// owned by the window.
// A box that sets no height keeps the style's rows.
void ComboBoxTest::rowsAreMadeWhenAListFirstOpens() {
    QFETCH(int, itemHeight);
    QWidget window;
    TComboBox first(&window), second(&window), plain(&window);
    for (TComboBox* box : {&first, &second, &plain}) {
        box->addItems({QStringLiteral("ONE"), QStringLiteral("TWO")});
    }
    first.setItemHeight(itemHeight);
    second.setItemHeight(itemHeight);
    second.move(0, 60);
    plain.move(0, 120);
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.findChildren<QStyle*>().size(), 0);

    for (TComboBox* box : {&first, &second, &first}) {
        box->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(box->view()->window()));
        for (int row = 0; row < box->count(); ++row) {
            QCOMPARE(box->view()->visualRect(box->model()->index(row, 0)).height(), itemHeight);
        }
        // Below the box, sharing at most its bottom edge.
        QVERIFY(box->view()->window()->geometry().top() >= box->mapToGlobal(box->rect().bottomLeft()).y());
        box->hidePopup();
    }
    const QList<QStyle*> styles = window.findChildren<QStyle*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(styles.size(), 1);
    QCOMPARE(first.style(), styles.first());
    QCOMPARE(second.style(), styles.first());

    plain.showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(plain.view()->window()));
    QCOMPARE(plain.style(), QApplication::style());
    QVERIFY(plain.view()->visualRect(plain.model()->index(0, 0)).height() != itemHeight);
    plain.hidePopup();
}

QTEST_MAIN(ComboBoxTest)
#include "ComboBoxTest.moc"
