/*
 * Writes a job's bytes under a temporary name beside the final one and checks the write, the size
 * and the disk sync. Only then is the temporary file renamed over the final name. The file also
 * tells whether a PDF held in memory is complete.
 */
#include "printing/whole_file.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Renames over an existing file in one step where the system allows it.
bool replaceFile(const QString& from, const QString& to) {
#if defined(Q_OS_WIN)
    // MOVEFILE_REPLACE_EXISTING overwrites an earlier file of that name, and
    // MOVEFILE_WRITE_THROUGH waits until the move is on disk.
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    // POSIX rename replaces an existing target in one step when both names are on the same file
    // system, as the temporary file beside its final name is.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QString part = path + kPartialFileSuffix;
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, QStringLiteral("无法写入文件%1：%2").arg(shown, file.errorString()));
    // A short write, a failed flush or a failed sync each count as not written; the && skips the
    // later steps once one fails.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && SyncFileToDisk(file);
    const QString reason = file.errorString();
    const qint64 size = file.size();
    file.close();
    // Closing can fail while it flushes, hence the error check after close.
    if (!written || size != bytes.size() || file.error() != QFileDevice::NoError) {
        QFile::remove(part);
        return fail(error, QStringLiteral("文件%1写入失败：%2").arg(shown, reason));
    }
    if (!replaceFile(part, path)) {
        QFile::remove(part);
        return fail(error, QStringLiteral("文件%1无法改名").arg(shown));
    }
    return true;
}

bool SyncFileToDisk(QFile& file) {
#if defined(Q_OS_WIN)
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool IsWholePdf(const QByteArray& bytes) {
    if (!bytes.startsWith("%PDF-"))
        return false;
    // trimmed drops trailing blanks such as a final newline, so a file ending in "%%EOF" and a
    // newline still counts as whole.
    return bytes.trimmed().endsWith("%%EOF");
}
