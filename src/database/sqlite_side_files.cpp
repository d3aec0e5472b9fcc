#include "database/sqlite_side_files.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Whether this process may write the file or folder: its effective rights, the ones SQLite's
// open will meet (a plain access() check would ask about the real ones).
bool mayWrite(const QString& path) {
#ifdef Q_OS_UNIX
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

} // namespace

bool RestoreSideFilePermissions(const QString& databasePath) {
    if (!QFileInfo(databasePath).isFile() || !mayWrite(databasePath))
        return true; // a read-only database is opened read-only; nothing to mend
    bool writable = true;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = databasePath + QLatin1String(suffix);
        if (!QFileInfo::exists(side) || mayWrite(side))
            continue;
        if (!QFile::setPermissions(side, QFile::permissions(databasePath)) || !mayWrite(side))
            writable = false;
    }
    return writable;
}

bool DatabaseFileWritable(const QString& databasePath) {
    const QFileInfo database(databasePath);
    return database.isFile() && mayWrite(databasePath) && mayWrite(database.absolutePath());
}
