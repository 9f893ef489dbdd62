// brenmoor-aliases: lists, shows, tests, adds and removes the database engine's aliases, and
// tells which configuration file holds them.

#include "aliases/AliasAdmin.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return brenmoor::aliases::aliasadmin::run(QCoreApplication::arguments(), out, err);
}
