#pragma once

#include "database/engine.h"
#include "database/oracle_functions.h"
#include "database/oracle_sql_adapter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QVector>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The embedded engine: a SQLite file opened through Qt's QSQLITE driver, with each statement
// adapted (oracle_sql_adapter.h) and run on the driver's sqlite3 handle.
class SqliteEngine final : public Engine {
public:
    struct Options {
        QString path; // absolute path of the database file
        QString userName;
        QString password;
        int busyTimeoutMs = 3000;
        std::function<QDateTime()> clock;
    };

    // Opens the file and logs the account on. Raises StationError.
    static std::unique_ptr<SqliteEngine> open(const Options& options);
    ~SqliteEngine() override;

    void run(const QString& sql, const BoundValues& values, ResultData* rows) override;
    bool inTransaction() const override;
    void close() override;
    bool isEmbedded() const override { return true; }
    bool isReadOnly() const override;
    int rowsAffected() const override;

    const EmbeddedSession& session() const { return m_session; }

    // Functions a site adds to every embedded connection besides Oracle's: the stand-ins for
    // a hospital's stored functions on its demo database (an Oracle server has the real ones).
    // Called with each new connection's handle and clock, the source of its sysdate. Set
    // before connections open; null for none.
    using SiteFunctions = void (*)(sqlite3* db, std::function<QDateTime()> clock);
    static void setSiteFunctions(SiteFunctions functions);

    // Makes every open embedded connection look at its database file before its next
    // statement instead of when the interval is next up. For tests that move the file and
    // must not wait for the interval; the station itself never calls it.
    static void checkFilesAtNextStatement();

private:
    // One statement prepared on the connection; finalized with it.
    struct Prepared {
        Prepared() = default;
        ~Prepared();
        Q_DISABLE_COPY_MOVE(Prepared)

        AdaptedStatement adapted;
        sqlite3_stmt* stmt = nullptr;
        QVector<QString> parameterNames; // by position, upper case, no colon
        QVector<QByteArray> textBuffers; // texts bound by position, kept for the run
        std::shared_ptr<const ResultColumns> columns;
        QVector<const char*> columnNames;    // SQLite's name texts the columns were built from
        QVector<QByteArray> columnNameTexts; // and their contents
    };

    SqliteEngine() = default;
    void initialise(const Options& options);
    void openFile(const Options& options);
    void logOn(const Options& options);
    void startSession(const Options& options);
    void createSessionViews();
    void ensureSequenceTable();
    void prepare(const QString& sql, Prepared& prepared);
    Prepared& preparedFor(const QString& sql);
    std::shared_ptr<const ResultColumns> columnsOf(Prepared& prepared, int columnCount);
    void execPlain(const char* sql);
    [[noreturn]] void raise(const QString& context = QString());
    void checkReachable();
    void bindValues(Prepared& prepared, const BoundValues& values);
    bool runCommand(const AdaptedStatement& adapted);
    void runSequenceCommand(const AdaptedStatement& adapted);
    void beginIfNeeded(bool writing, bool* began);

    QString m_connectionName;
    QSqlDatabase m_qdb;
    sqlite3* m_db = nullptr;
    QString m_path;
    std::function<QDateTime()> m_clock;
    EmbeddedSession m_session;
    QHash<QString, std::shared_ptr<Prepared>> m_prepared; // by Oracle text
    // The database file stands for the server: when it is gone or replaced, the connection
    // is lost (checked at most every few hundred milliseconds).
    bool m_lost = false;
    QByteArray m_encodedPath;
    QElapsedTimer m_lastReachabilityCheck;
    quint64 m_checkRequestsSeen = 0;
    quint64 m_fileDevice = 0;
    quint64 m_fileInode = 0;
};
