#pragma once
// brenmoor-aliases run in process, as the tests of its commands start it.

#include "aliases/AliasAdmin.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// arguments: the command line after the program's name.
inline Outcome run(const QStringList& arguments) {
    Outcome r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = brenmoor::aliases::aliasadmin::run(QStringList{QStringLiteral("brenmoor-aliases")} + arguments, out, err);
    return r;
}
