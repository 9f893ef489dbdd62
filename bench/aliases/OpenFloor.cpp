// The floor that brenmoor-aliases test is measured against: Qt's Firebird driver opening a
// database as a user and closing it again, with nothing read beyond the command line (no
// configuration, no query, no output).
// Usage: brenmoor_aliases_open_floor DATABASE USER

#include <QCoreApplication>
#include <QSqlDatabase>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        return 2;
    }
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        db.setUserName(QString::fromLocal8Bit(argv[2]));
        opened = db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return opened ? 0 : 1;
}
