// The kiosk left alone: what it does when the database is held by another writer or replaced,
// when a report has more than one row, when a setting is broken, when no card is there, and
// when a box is already open. Through the window on the demo site, with the stand-in report
// library printing to PDF files and claiming each print in the database.
#include "kiosk_fixture.h"

#include "core/station_health.h"
#include "database/sqlite_engine.h"
#include "kiosk/report_print_run.h"
#include "platform/gbk.h"

#include <sqlite3.h>

using namespace kiosk_text;

namespace {

const QString kZhangWeiCard = QStringLiteral("110000100000001");

// A second writer on the demo database, as another program would hold it.
class OtherWriter {
public:
    explicit OtherWriter(const QString& path) {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
    }
    ~OtherWriter() {
        release();
        sqlite3_close(m_db);
    }
    // Starts a write transaction and keeps it open.
    bool hold() {
        return sqlite3_exec(m_db, "begin immediate; update XT_XTCS00 set VALUE0=VALUE0", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    }
    void release() { sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

class TestKioskUnattended : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<KioskSite> fx;

    TfrmJY_ZZQD& kiosk() { return *fx->kiosk; }
    void tick() { kiosk().tmrReadICKTimer(); }
    QString spoken() const {
        return FromGbk(readBytes(fx->station.programFile(QStringLiteral("InPutFile.txt"))));
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<KioskSite>(); }
    void cleanup() { fx.reset(); }

    void reportWithTwoRowsPrintsOnce();
    void writerHoldingTheDatabasePrintsNothing();
    void replacedDatabaseIsReconnectedOnce();
    void noTickUnderAnOpenBox();
    void quietIdle_data();
    void quietIdle();
    void healthFollowsTheCycle();
};

void TestKioskUnattended::reportWithTwoRowsPrintsOnce() {
    // Specimen 100000000101 gets a second item, printed once already: the printable-reports
    // statement gives the specimen two rows (they differ in status and count).
    fx->site.sql(QStringLiteral(
        "insert into JY_YW0000 (SQDH00, BRID00, BRXM00, XB0000, CSRQ00, NL0000, SQKSMC, BRLX00, "
        "CH0000, YQDH00, YBH000, PYRQ00, SFTJ00, SFJM00, SFYB00, BGYSZ0, CBGRQ0, SQRQ00, TXM000, "
        "MZZYBZ, ZLXMID, JGZT00, DYCS00) select SQDH00, BRID00, BRXM00, XB0000, CSRQ00, NL0000, "
        "SQKSMC, BRLX00, CH0000, YQDH00, YBH000, PYRQ00, SFTJ00, SFJM00, SFYB00, BGYSZ0, CBGRQ0, "
        "SQRQ00, TXM000, MZZYBZ, ZLXMID + 100000, '8', 1 from JY_YW0000 "
        "where TXM000='100000000101'"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000101")), QStringLiteral("-6 18"));
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    // Three reports, each printed once: spoken, shown and paused as three.
    QCOMPARE(fx->library->calls.size(), 3);
    QCOMPARE(KioskSite::printedFiles().filter(QStringLiteral("-report-")).size(), 3);
    QVERIFY(spoken().contains(QStringLiteral("您 有 3张")));
    QCOMPARE(fx->pauses.first().ms, 15000);
    QVERIFY(fx->pauses.first().text.contains(QStringLiteral("你有3份报告正在打印")));
    QCOMPARE(fx->messages().last(), printed);
    // Each row counted once: 0 -> 1 and 1 -> 2, not past the limit of 2.
    QCOMPARE(fx->dycs(QStringLiteral("100000000101")), QStringLiteral("18 28"));
}

void TestKioskUnattended::writerHoldingTheDatabasePrintsNothing() {
    fx->db->DBHis.setBusyTimeout(200);
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    OtherWriter other(fx->site.dbPath);
    // The writer takes the database when the first printing starts (the receipts come first).
    auto receipts = fx->services.printReturnReceipts;
    bool held = false;
    fx->services.printReturnReceipts = [&](Query& qry2, Query& qry3, int& failed) {
        if (!held)
            held = other.hold();
        return receipts(qry2, qry3, failed);
    };
    delete fx->kiosk;
    fx->kiosk = nullptr;
    fx->open();
    fx->clearRecords();
    tick();
    QVERIFY(held);
    other.release();
    // No claim could be made: nothing printed, nothing counted, and the patient is told.
    QVERIFY(KioskSite::printedFiles().isEmpty());
    QCOMPARE(fx->dycs(QStringLiteral("100000000101")), QStringLiteral("-6"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000103")), QStringLiteral("18"));
    QCOMPARE(fx->dycs(QStringLiteral("100000000105")), QStringLiteral("-3"));
    QCOMPARE(fx->messages().last(), PrintFailureText(3, 1));
    QVERIFY(!fx->messages().contains(printed));
    QVERIFY(fx->station.recordedDialogs()->boxes.isEmpty());
    QVERIFY(!fx->db->DBHis.inTransaction());

    // The writer is gone: the same card gets everything.
    fx->clearRecords();
    tick();
    QCOMPARE(KioskSite::printedFiles().size(), 4);
    QCOMPARE(fx->messages().last(), printed);
}

void TestKioskUnattended::replacedDatabaseIsReconnectedOnce() {
    fx->open();
    fx->clearRecords();
    // The database file is replaced by a copy (as a restore would): the open connection is
    // lost. The card cycle opens it again and serves the card, without a box.
    const QString copy = fx->site.dbPath + QStringLiteral(".copy");
    QVERIFY(QFile::copy(fx->site.dbPath, copy));
    QVERIFY(QFile::remove(fx->site.dbPath));
    QVERIFY(QFile::rename(copy, fx->site.dbPath));
    SqliteEngine::checkFilesAtNextStatement();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QVERIFY(fx->station.recordedDialogs()->boxes.isEmpty());
    QCOMPARE(fx->library->calls.size(), 3);
    QCOMPARE(fx->messages().last(), printed);
    QVERIFY(fx->pollingActive());

    // Gone for good: one box (the retry failed too), and the kiosk is back to polling.
    fx->clearRecords();
    KioskSite::removeCard();
    fx->site.sql(QStringLiteral("select 1")); // the file exists until now
    QVERIFY(QFile::rename(fx->site.dbPath, fx->site.dbPath + QStringLiteral(".away")));
    SqliteEngine::checkFilesAtNextStatement();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QCOMPARE(fx->station.recordedDialogs()->boxes.size(), 1);
    QVERIFY(fx->pollingActive());
    QVERIFY(fx->child<QWidget>("img5")->isVisible());
}

void TestKioskUnattended::noTickUnderAnOpenBox() {
    fx->open();
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    fx->station.recordedDialogs()->showingBox = true;
    tick();
    QCOMPARE(StatementLog::instance().size(), 0);
    QVERIFY(fx->pauses.isEmpty());
    fx->station.recordedDialogs()->showingBox = false;
    tick();
    QCOMPARE(fx->library->calls.size(), 3);
}

void TestKioskUnattended::quietIdle_data() {
    QTest::addColumn<QString>("KXBXSCW");
    QTest::addColumn<QStringList>("emptyTickMessages");
    QTest::newRow("quiet") << "Y" << QStringList();
    QTest::newRow("as always") << "N" << QStringList{cardError, QString()};
}

void TestKioskUnattended::quietIdle() {
    QFETCH(QString, KXBXSCW);
    QFETCH(QStringList, emptyTickMessages);
    fx->station.kiosk.KXBXSCW = KXBXSCW;
    fx->open();
    fx->clearRecords();
    tick(); // no card on the reader
    QCOMPARE(fx->messages(), emptyTickMessages);
    if (emptyTickMessages.isEmpty()) {
        QVERIFY(fx->pauses.isEmpty());
        QCOMPARE(StatementLog::instance().size(), 0);
    }
    // A card put between two ticks is served by the next one.
    fx->clearRecords();
    KioskSite::putIcCard(kZhangWeiCard);
    tick();
    QCOMPARE(fx->library->calls.size(), 3);
    // A card that is there but cannot be read still gets message 6.
    fx->clearRecords();
    KioskSite::putCardFile(QStringLiteral("CODE=7\r\n"));
    tick();
    QCOMPARE(fx->messages().value(0), cardError);
}

void TestKioskUnattended::healthFollowsTheCycle() {
    StationHealth& health = *fx->station.health;
    fx->open();
    KioskSite::putIcCard(kZhangWeiCard);
    QList<StationHealth::State> states;
    fx->station.recordedSleeper()->onSleep = [&](int) { states.append(health.state()); };
    tick();
    QVERIFY(states.contains(StationHealth::State::printing));
    QCOMPARE(health.state(), StationHealth::State::waiting);
    QCOMPARE(health.prints(), 3);
    QCOMPARE(health.failures(), 0);
    QCOMPARE(health.lastPickupOutcome(), QStringLiteral("printed"));
    QVERIFY(health.lastPickupAt().isValid());
}

QTEST_MAIN(TestKioskUnattended)
#include "tst_kiosk_unattended.moc"
