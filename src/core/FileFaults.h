#pragma once
// A seam in the file layer through which tests make the system refuse an operation
// (a folder that may not be written, a full disk, a failed rename), since CI runs as
// root and root may write where a user may not.

#include <QString>
#include <functional>

namespace brenmoor::core {

enum class FileOp {
    Access, // may this file (or the folder that would hold it) be written?
    Write,  // writing the temporary file's bytes
    Sync,   // fsync of the temporary file
    Rename, // replacing the file with the temporary one
};

// Returns the errno to fail with, or 0 to let the operation run.
using FileFaultHook = std::function<int(FileOp op, const QString& path)>;

class FileFaults {
public:
    static void setHook(FileFaultHook hook);
    static void clear() { setHook({}); }
    // The errno injected for op on path, or 0.
    static int injected(FileOp op, const QString& path);
};

} // namespace brenmoor::core
