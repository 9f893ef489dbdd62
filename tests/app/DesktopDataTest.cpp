// The desktop's data files name the file type as the window's registration component does:
// the MIME package's glob is the component's extension and its comment the component's
// description of such files. Kept equal by hand, so that the two are written once each.

#include "app/Unit1.h"
#include "components/ShellExt.h"
#include "engine/TSession.h"
#include "platform/Dialogs.h"
#include "registry/RegFileStore.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

class DesktopDataTest : public QObject {
    Q_OBJECT

private slots:
    void mimePackageNamesTheRegisteredType();
};

void DesktopDataTest::mimePackageNamesTheRegisteredType() {
    QFile file(QStringLiteral(BRENMOOR_DATA_DIR "/brenmoor.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList comments;
    QStringList globs;
    for (QXmlStreamReader xml(&file); !xml.atEnd();) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("comment")) {
            comments << xml.readElementText();
        } else if (xml.name() == QLatin1String("glob")) {
            globs << xml.attributes().value(QLatin1String("pattern")).toString();
        }
    }

    // The window is made, never shown; it registers nothing until FormCreate.
    brenmoor::registry::RegFileStore store(brenmoor::registry::RegistryStore::defaultPath());
    brenmoor::engine::TSession session;
    brenmoor::platform::Dialogs dialogs;
    const brenmoor::app::TfMain w({}, {store, session, dialogs});
    QCOMPARE(globs, QStringList{QLatin1Char('*') + w.ShellExt1->Extension()});
    QCOMPARE(comments, QStringList{w.ShellExt1->FileDescription()});
}

QTEST_MAIN(DesktopDataTest)
#include "DesktopDataTest.moc"
