/*
 * Hashes and checks embedded-engine passwords and writes accounts into the DB_ACCOUNTS table of a
 * SQLite file. AddEmbeddedAccount stores a hash made with a fresh random salt, and
 * EmbeddedPasswordMatches recomputes it from the stored salt to check a login.
 */
#include "database/embedded_accounts.h"

#include "core/station_error.h"
#include "platform/gbk.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <sqlite3.h>

QByteArray EmbeddedPasswordHash(const QString& salt, const QString& password) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt.toUtf8());
    hash.addData(ToGbk(password));
    return hash.result().toHex();
}

bool EmbeddedPasswordMatches(const QString& salt, const QString& password,
                             const QString& storedHash) {
    const QByteArray expected = EmbeddedPasswordHash(salt, password);
    // The stored text is trimmed and lower-cased first, so upper-case hex or surrounding blanks
    // still match; any length other than the 64 hex characters fails at once.
    const QByteArray stored = storedHash.trimmed().toLower().toLatin1();
    if (stored.size() != expected.size())
        return false;
    // Compare every byte, whatever the first difference.
    unsigned char diff = 0;
    for (int i = 0; i < expected.size(); ++i)
        diff |= uchar(expected[i] ^ stored[i]);
    return diff == 0;
}

void AddEmbeddedAccount(const QString& databasePath, const QString& userName,
                        const QString& password) {
    sqlite3* db = nullptr;
    const QByteArray path = databasePath.toUtf8();
    // SQLITE_OPEN_CREATE makes a new empty database when the file does not exist; a failed open
    // can still leave a handle, which carries the message and is then closed.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw StationError(error);
    }
    // Waits up to 5 seconds for another connection's lock before a step reports busy.
    sqlite3_busy_timeout(db, 5000);
    // The message is read before the handle closes, since closing discards it.
    auto fail = [&]() {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw StationError(error);
    };
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS DB_ACCOUNTS(USER_NAME TEXT PRIMARY KEY, "
                     "SALT TEXT, PASSWORD_HASH TEXT)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
    // 16 random bytes become a 32-character hex salt, and that hex text, not the raw bytes, is
    // both hashed and stored.
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray salt =
        QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
    const QByteArray hash = EmbeddedPasswordHash(QString::fromLatin1(salt), password);
    // The user name is trimmed and upper-cased to keep the table's upper-case rule; INSERT OR
    // REPLACE on the primary key gives an existing account a new salt and hash.
    const QByteArray user = userName.trimmed().toUpper().toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT OR REPLACE INTO DB_ACCOUNTS(USER_NAME, SALT, PASSWORD_HASH) "
                           "VALUES(?1, ?2, ?3)",
                           -1, &stmt, nullptr) != SQLITE_OK)
        fail();
    sqlite3_bind_text(stmt, 1, user.constData(), int(user.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    // The statement is finalized before its result is checked, so fail() only has the handle left
    // to close.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail();
    sqlite3_close(db);
}
