/*
 * Redirects the process environment into a temporary folder and puts it back on destruction. Each
 * change goes through setEnv, which notes the earlier state in m_saved for the destructor to
 * replay. The environment is shared by the whole process, so objects whose lives overlap must end
 * in reverse order.
 */
#include "ScratchHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

ScratchHome::ScratchHome() {
    // Throwing here, before the first setEnv, leaves nothing to restore; the destructor does not
    // run for a half-built object.
    if (!m_dir.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    for (const char* sub : {"home", "data", "config", "cache"}) {
        QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
    }
    setEnv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    setEnv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    setEnv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    setEnv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
    setEnv("BRENMOOR_REGISTRY", QFile::encodeName(registryPath()));
    setEnv("BRENMOOR_ENGINE_CONFIG", QFile::encodeName(engineConfigPath()));
}

ScratchHome::~ScratchHome() {
    for (const auto& [name, saved] : m_saved) {
        // A variable that was unset is removed again, not left set to empty. The folder itself
        // goes only after this body, when m_dir is destroyed.
        if (saved.first) {
            qputenv(name.constData(), saved.second);
        } else {
            qunsetenv(name.constData());
        }
    }
}

void ScratchHome::setEnv(const char* name, const QByteArray& value) {
    const QByteArray key(name);
    // Only the first call for a name saves, so setting HOME again in a test still restores the
    // value from before the constructor.
    if (m_saved.find(key) == m_saved.end()) {
        m_saved[key] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    }
    qputenv(name, value);
}

void ScratchHome::writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write fixture " + path.toStdString());
    }
}

QByteArray ScratchHome::readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll();
}
