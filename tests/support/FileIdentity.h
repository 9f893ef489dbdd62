#pragma once
// A file's identity and modification time, for tests that must show a file was left alone
// (same bytes is not enough: a rewrite with equal bytes gives another inode or time).

#include <QFile>
#include <QString>

#include <sys/stat.h>

struct FileIdentity {
    ino_t inode = 0;
    long long mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;

    static FileIdentity of(const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            return {};
        }
        return {st.st_ino, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    }
};
