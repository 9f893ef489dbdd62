#pragma once
// A temporary home for one test: HOME, the XDG folders and both stores point into a fresh
// temporary folder for as long as the object lives, and back to what they were afterwards.

#include "QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>

class ScratchHome {
public:
    ScratchHome();
    ~ScratchHome();
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString registryPath() const { return path(QStringLiteral("registry.reg")); }
    QString engineConfigPath() const { return path(QStringLiteral("engine.cfg")); }
    QString dataHome() const { return path(QStringLiteral("data")); }
    QString configHome() const { return path(QStringLiteral("config")); }

    // Sets a variable for the object's life (restored afterwards).
    void setEnv(const char* name, const QByteArray& value);

    // Writes a file (folders created), for fixtures.
    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::pair<bool, QByteArray>> m_saved;
};
