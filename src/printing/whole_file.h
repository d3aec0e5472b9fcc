#pragma once

// A print job's file appears whole or not at all. The job is rendered in memory, checked, and
// written to a temporary file beside its final name (name + ".part"); the temporary file is
// flushed, synced and its size checked, and only then renamed to the final name. A full disk,
// a folder that refuses the file or a process killed half-way leave no file under the final
// name, so nothing that looks printed was cut off. Only QtCore is used here: the report library
// stand-in builds this file into itself.

#include <QByteArray>
#include <QString>

class QFile;

// The suffix of a job's file while it is being written.
inline const QString kPartialFileSuffix = QStringLiteral(".part");

// Writes `bytes` to `path` as told above. False with the reason in `error` (the final name is
// then left untouched and the temporary file removed).
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error);

// Flushes what the system holds of an open file to the disk; false when it cannot.
bool SyncFileToDisk(QFile& file);

// A PDF rendered in memory is whole when it starts with "%PDF-" and ends with its trailer
// "%%EOF" (blanks after it allowed).
bool IsWholePdf(const QByteArray& bytes);
