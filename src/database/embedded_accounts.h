#pragma once

#include <QByteArray>
#include <QString>

// Accounts of the embedded engine, kept in the database like a server keeps its users:
//   DB_ACCOUNTS(USER_NAME TEXT PRIMARY KEY,  -- upper case
//               SALT TEXT,
//               PASSWORD_HASH TEXT)          -- lower-case hex SHA-256 of the bytes of SALT
//                                            -- followed by the password's GBK bytes
// Opening an embedded connection checks USER NAME (without regard to case) and PASSWORD
// against it and refuses a wrong or unknown account with ORA-01017.

// The stored hash for a salt and password.
QByteArray EmbeddedPasswordHash(const QString& salt, const QString& password);

// True when the salt and password give the stored hash.
bool EmbeddedPasswordMatches(const QString& salt, const QString& password,
                             const QString& storedHash);

// Adds or replaces an account in the SQLite database file (creating DB_ACCOUNTS when it is
// missing), with a fresh random salt. For set-up scripts and tests. Raises StationError.
void AddEmbeddedAccount(const QString& databasePath, const QString& userName,
                        const QString& password);
