// brenmoor-aliases: lists, shows, tests, adds and removes the database engine's aliases, and
// tells which configuration file holds them.

#include "aliases/AliasAdmin.h"
#include "core/ControlPictures.h"
#include "core/LocaleNotice.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QTextStream>
#include <clocale>
#include <cstdio>
#include <langinfo.h>

int main(int argc, char* argv[]) {
    brenmoor::core::localenotice::hush();
    QCoreApplication application(argc, argv);
    // Qt hands the Firebird client a database's name in UTF-8 whatever the locale, and the client
    // reads it in the locale's character set: under one that is not UTF-8 ("C", all a bare system
    // has) a name beyond ASCII would not open. Set after Qt has set the locale from the environment.
    if (qstrcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        setlocale(LC_CTYPE, "C.UTF-8");
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Qt would decode bytes that are not UTF-8 as U+FFFD, and an alias would be added for a
    // file or under a name that is not the one given.
    for (int i = 1; i < argc; ++i) {
        if (!QByteArrayView(argv[i]).isValidUtf8()) {
            err << QStringLiteral("brenmoor-aliases: argument %1 is not valid UTF-8 text, so it cannot be passed on "
                                  "unchanged (unreadable bytes are shown as \uFFFD): %2\n")
                       .arg(i)
                       .arg(brenmoor::core::controlpictures::shown(QString::fromUtf8(argv[i])));
            return 2;
        }
    }
    return brenmoor::aliases::aliasadmin::run(QCoreApplication::arguments(), out, err);
}
