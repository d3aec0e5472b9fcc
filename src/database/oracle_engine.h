#pragma once

#include "database/engine.h"

#include <QSqlDatabase>
#include <memory>

// An Oracle session through Qt's QOCI driver, or through QODBC and the Oracle ODBC driver
// when QOCI is missing. Statement texts go to the server unchanged; the session runs with
// autocommit off, and "Commit" / "RollBack" end its transaction.
class OracleEngine final : public Engine {
public:
    // Raises StationError with the driver's message.
    static std::unique_ptr<OracleEngine> open(const QString& serviceName, const QString& userName,
                                              const QString& password,
                                              const QString& odbcDriver = QString());
    ~OracleEngine() override;

    void run(const QString& sql, const BoundValues& values, ResultData* rows) override;
    bool inTransaction() const override { return m_dirty; }
    int rowsAffected() const override { return m_rowsAffected; }
    void close() override;
    bool isEmbedded() const override { return false; }

private:
    OracleEngine() = default;
    void beginTransaction();

    QString m_connectionName;
    QSqlDatabase m_db;
    int m_rowsAffected = -1;
    bool m_dirty = false; // a statement ran since the last Commit / RollBack
};

// ODBC connection string for the Oracle ODBC driver: DRIVER={...};DBQ=service;UID=..;PWD=..
// Values with ";", "{" or "}" are braced.
QString OracleOdbcConnectionString(const QString& driver, const QString& serviceName,
                                   const QString& userName, const QString& password);
