// The real message box, as the user meets it: each kind's icon and title, the text shown as
// plain text, and one OK button that Enter and Escape press.

#include "platform/Dialogs.h"
#include "platform/EventSound.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using brenmoor::platform::Dialogs;

namespace {

struct Seen {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    bool okIsDefault = false;
    bool okIsEscape = false;
    bool closedByKey = false;
    QSize size;
    int titleNeeds = 0; // the width a platform's box takes for its title, measured in its face
};

// Shows the box and reads it while it is up; key (Enter or Escape) must close it.
Seen shown(Dialogs::Kind kind, const QString& text, Qt::Key key) {
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text();
        }
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        seen.okIsDefault = ok != nullptr && box->defaultButton() == ok;
        seen.okIsEscape = ok != nullptr && box->escapeButton() == ok;
        seen.size = box->size();
        // The title, a fifth wider in bold, beside room for an icon and three buttons (each as
        // wide as the title bar is high, a line and a half).
        const QFontMetrics metrics = box->fontMetrics();
        seen.titleNeeds = metrics.horizontalAdvance(seen.title) * 6 / 5 + 6 * (metrics.height() * 3 / 2);
        QTest::keyClick(box, key);
        seen.closedByKey = !box->isVisible();
        // A box that did not close is closed here, so that the test fails instead of hanging.
        QTimer::singleShot(0, box, [box] { box->done(-1); });
    });
    Dialogs().showMessage(kind, text);
    return seen;
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void kinds_data() {
        QTest::addColumn<Dialogs::Kind>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("key");
        QTest::newRow("information") << Dialogs::Kind::Information << int(QMessageBox::Information)
                                     << QStringLiteral("Information") << int(Qt::Key_Return);
        QTest::newRow("warning") << Dialogs::Kind::Warning << int(QMessageBox::Warning) << QStringLiteral("Warning")
                                 << int(Qt::Key_Escape);
        QTest::newRow("error") << Dialogs::Kind::Error << int(QMessageBox::Critical) << QStringLiteral("Error")
                               << int(Qt::Key_Enter);
    }
    void kinds() {
        QFETCH(Dialogs::Kind, kind);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(int, key);
        // Markup and an engine's two lines: shown as they are.
        const QString text = QStringLiteral("<b>C:\\Data\\shop.gdb</b>\r\nNot <i>found</i>.");
        const Seen seen = shown(kind, text, Qt::Key(key));
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(seen.okIsDefault);
        QVERIFY(seen.okIsEscape);
        QVERIFY(seen.closedByKey);
    }

    // A beep's sound waits for the box that follows it: it starts once that box is drawn, and
    // not only when the wait for a window that never comes runs out.
    void soundStartsOnceTheNextWindowIsDrawn() {
        bool ran = false;
        brenmoor::platform::eventsound::detail::afterNextWindow([&ran] { ran = true; });
        QCoreApplication::processEvents();
        QVERIFY(!ran);
        QWidget box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }

    // Made as wide as its title needs, and only that: as high as Qt's own box of the same
    // icon, text and button, as wide where the text needs more room than the title, and as wide
    // as the title needs where it needs less.
    void fitsItsTitle() {
        for (const Dialogs::Kind kind : {Dialogs::Kind::Information, Dialogs::Kind::Warning, Dialogs::Kind::Error}) {
            for (const QString& text : {QStringLiteral("x"), QStringLiteral("C:\\Data\\Archive\\2001\\shop.gdb")}) {
                const Seen seen = shown(kind, text, Qt::Key_Return);
                QMessageBox plain(QMessageBox::Icon(seen.icon), seen.title, text, QMessageBox::Ok);
                plain.setTextFormat(Qt::PlainText);
                plain.show();
                const QSize own = plain.size();
                plain.hide();
                const QByteArray where = (seen.title + QStringLiteral(", ") + text).toUtf8();
                QVERIFY2(seen.size.height() == own.height(), where.constData());
                QVERIFY2(seen.size.width() == std::max(own.width(), seen.titleNeeds), where.constData());
            }
        }
    }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
