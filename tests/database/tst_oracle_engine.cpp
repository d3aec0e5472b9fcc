/*
 * Checks, without a database server, how an Oracle connection is described and how it fails. The
 * ODBC case is data-driven: each row gives a service, user and password and the exact string
 * OracleOdbcConnectionString must build from them with Connection::kOracleOdbcDriver. The two
 * failure cases open a Connection named His_DB and expect a StationError. One also checks that the
 * password stays out of the message, that no Qt connection name is left registered, and that a
 * Query on the unopened connection throws too.
 */
#include "core/station_error.h"
#include "database/connection.h"
#include "database/oracle_engine.h"
#include "database/query.h"

#include <QSqlDatabase>
#include <QUuid>
#include <QtTest>

// The Oracle side of the connection: what can be checked without a server.
class TestOracleEngine : public QObject {
    Q_OBJECT
private slots:
    void odbcConnectionString_data();
    void odbcConnectionString();
    void unreachableServerFailsCleanly();
    void emptyServerName();
};

void TestOracleEngine::odbcConnectionString_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "HISDB"
                           << "kx_hospital"
                           << "abc"
                           << "DRIVER={Oracle ODBC Driver};DBQ=HISDB;UID=kx_hospital;PWD=abc";
    // A semicolon would end the PWD attribute, so the whole value is wrapped in braces.
    QTest::newRow("semicolon braced") << "HISDB"
                                      << "u"
                                      << "a;b"
                                      << "DRIVER={Oracle ODBC Driver};DBQ=HISDB;UID=u;PWD={a;b}";
    // Inside braces a closing brace is written twice, so a}b becomes {a}}b}.
    QTest::newRow("closing brace doubled")
        << "HISDB"
        << "u"
        << "a}b"
        << "DRIVER={Oracle ODBC Driver};DBQ=HISDB;UID=u;PWD={a}}b}";
    // A value with a leading blank is braced as well, so the blank stays part of it.
    QTest::newRow("blank kept by braces")
        << "HISDB"
        << "u"
        << " ab"
        << "DRIVER={Oracle ODBC Driver};DBQ=HISDB;UID=u;PWD={ ab}";
    // The service goes into DBQ unchanged, even in a host:port/name form.
    QTest::newRow("easy connect service")
        << "10.0.0.5:1521/orcl"
        << "u"
        << "p"
        << "DRIVER={Oracle ODBC Driver};DBQ=10.0.0.5:1521/orcl;UID=u;PWD=p";
}

void TestOracleEngine::odbcConnectionString() {
    QFETCH(QString, service);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QCOMPARE(OracleOdbcConnectionString(QString::fromLatin1(Connection::kOracleOdbcDriver), service,
                                        user, password),
             expected);
}

void TestOracleEngine::unreachableServerFailsCleanly() {
    // No Oracle client on this machine: whichever driver Qt has, opening fails with the
    // driver's message, the password stays out of it, and nothing is left open.
    const QString password = QUuid::createUuid().toString();
    Connection c(QStringLiteral("His_DB"));
    c.setParam(QStringLiteral("SERVER NAME"), QStringLiteral("HISDB"));
    c.setParam(QStringLiteral("USER NAME"), QStringLiteral("kx_hospital"));
    c.setParam(QStringLiteral("PASSWORD"), password);
    // Counted before the attempt, so a connection registered during the failed open and not
    // removed shows up as a difference.
    const int before = int(QSqlDatabase::connectionNames().size());
    QString error;
    try {
        c.open();
    } catch (const StationError& e) {
        error = e.message();
    }
    QVERIFY(!error.isEmpty());
    QVERIFY2(!error.contains(password), qPrintable(error));
    QVERIFY(!c.isOpen());
    QVERIFY(!c.isEmbedded());
    QCOMPARE(int(QSqlDatabase::connectionNames().size()), before);
    // A query on it reports the same kind of failure instead of crashing.
    Query q(c);
    q.add(QStringLiteral("select * from dual"));
    QVERIFY_THROWS_EXCEPTION(StationError, q.open());
    QVERIFY(!q.isOpen());
}

void TestOracleEngine::emptyServerName() {
    Connection c(QStringLiteral("His_DB"));
    try {
        c.open();
        // Reached only if open returned, which with no SERVER NAME parameter set must not happen.
        QFAIL("opened without a server name");
    } catch (const StationError& e) {
        QVERIFY2(e.message().startsWith(QLatin1String("ORA-12154")), qPrintable(e.message()));
    }
}

// Runs on a core application without a GUI, which is all these cases need.
QTEST_GUILESS_MAIN(TestOracleEngine)
#include "tst_oracle_engine.moc"
