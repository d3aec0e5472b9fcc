#pragma once

#include <QString>

// SQLite keeps two files beside a database in WAL mode, PATH-wal and PATH-shm, and creates them
// with the database file's permissions. A station that connected while the database file was
// read-only leaves them read-only behind it; from then on every connection can read but not
// write ("attempt to write a readonly database"), although the database file is writable
// again. Before an embedded connection opens, side files that cannot be written while the
// database file can get the database file's permissions back. False when one of them stays
// unwritable (it belongs to another account); the connection then reports what SQLite says.
bool RestoreSideFilePermissions(const QString& databasePath);

// True when the database file and its folder can be written, so that a read-only session on
// it can be opened again for writing.
bool DatabaseFileWritable(const QString& databasePath);
