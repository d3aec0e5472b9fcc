/*
 * Drives the station's card reading against a hospital database rebuilt for every test, with the
 * card-reader library copied from ICK_DLL_PATH reading per-port card files, and with the insurance
 * interface program exchanging files in exchangeDir() when a test starts an InsurancePeer. Each
 * test sets reader settings on the TestStation, then puts cards on ports or scripts raw bytes
 * through TestReader. It then calls ReadCardNumber, ReadValidCard, ReadCardHolder or
 * CheckCardLibraryVersion. Results are checked through the returned flag, the station's card
 * fields, the recorded dialog texts, the reader's call log and the StatementLog. init() and
 * cleanup() rebuild the database, work folder, station and data module around every test, while
 * m_program and m_library are set up once in initTestCase() and shared by all tests. The
 * StatementLog entries are also used to show that card numbers, hospital codes and versions reach
 * SQL only as bound values.
 */
#include "cards/card_kind_table.h"
#include "cards/card_reader_library.h"
#include "cards/card_reading.h"
#include "cards/insurance_exchange.h"
#include "core/station_error.h"
#include "database/statement_log.h"
#include "insurance_peer.h"
#include "support/test_database.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

// Card reading on a hospital database made from the demo schema, with the stand-in card-reader
// library reading card files (or a scripted reader where a test needs bytes no card file can
// hold) and, for insurance cards, the live stand-in of the insurance interface program.
//
// Card kinds of every test (IC_KLDM00): SLE4442 and YKT hospital kinds; YB-FZYB (prefix YB),
// YB-LYYB (LY), YB-SFZH (SFZH), YB-CPUK (CPUK) insurance kinds; OLD out of use; CK; ZK01 to
// ZK05 hospital kinds sorted last. Accepted hospital: 123456.

namespace {

// The reader the station calls: the stand-in library, or a script when one is set. Records
// every read as "port:model:kind".
class TestReader : public CardReader {
public:
    // Holds only a reference, so the library must outlive this reader; the fixture passes its own
    // m_library, which lives as long as the test object.
    explicit TestReader(CardReader& library) : m_library(library) {}

    // The call is logged before the script or the library is chosen, so the log also holds
    // scripted reads and reads whose script throws; readFailures relies on the failing port being
    // in the log. For port 1, model "MW-RD-SD" and kind "YKT" the entry is "1:MW-RD-SD:YKT".
    Reading readCard(int port, const QString& model, const QString& kind) override {
        calls << QStringLiteral("%1:%2:%3").arg(port).arg(model, kind);
        // A script replaces the library for every port and kind; it gets the port and kind but not
        // the model.
        if (script)
            return script(port, kind);
        return m_library.readCard(port, model, kind);
    }
    // Error texts come from the library even while a script answers, so scripted codes are shown
    // with the texts that writeLibrarySettings gave the library.
    QString errorString(int code, const QString& model, const QString& kind) override {
        return m_library.errorString(code, model, kind);
    }
    // Reports whatever Version the library settings file holds; writeLibrarySettings changes it
    // between tests.
    int version() override { return m_library.version(); }

    // Set per test. Scripts that capture test locals by reference are only called inside that
    // test, and init() builds a new TestReader with no script for the next one.
    std::function<Reading(int port, const QString& kind)> script;
    // One entry per readCard call, in call order; tests compare the whole list, so an extra or
    // missing read fails them.
    QStringList calls;

private:
    // Not owned; the station owns the TestReader, and this reference points at the fixture's
    // library.
    CardReader& m_library;
};

// Builds a library answer from plain values; fields other than the code and the two numbers keep
// their defaults.
CardReader::Reading reading(int code, const QByteArray& number, const QByteArray& inner) {
    CardReader::Reading r;
    // The code is narrowed to 8 bits: 0, 7, 23 and 24 pass unchanged, while a value such as 256
    // would become 0.
    r.code = quint8(code);
    r.number = number;
    r.innerNumber = inner;
    return r;
}

// Maps the style names used in the data tables; any other name, "desk" included, falls through to
// the desk style.
CardReadingStyle styleNamed(const QString& name) {
    if (name == QLatin1String("kiosk"))
        return CardReadingStyle::kiosk;
    if (name == QLatin1String("itemStatusKiosk"))
        return CardReadingStyle::itemStatusKiosk;
    return CardReadingStyle::desk;
}

// Given to the library as the text of code 23 and expected back in boxes as "text:model:kind:23"
// when no card is found.
const QString kNoCard = QStringLiteral("无卡");
// Given to the library as the text of code 24; blank cards and cards of another kind are reported
// with it, as "text:model:kind:24".
const QString kOtherKind = QStringLiteral("卡类型不对");

} // namespace

// The fixture. Every test slot runs between init() and cleanup(), so each one starts with a new
// database, work folder, station, data module and reader.
class TestCardReading : public QObject {
    Q_OBJECT

private:
    // Created once for the whole run; init() empties its cards folder and rewrites the settings
    // file before each test.
    QTemporaryDir m_program; // the stand-in library, its settings and card files
    // Loaded once in initTestCase(); TestReader forwards to it whenever no script is set.
    CardReaderLibrary m_library;

    // The hospital database for the current test, made from the schema in init().
    std::unique_ptr<HospitalDatabase> fx;
    std::unique_ptr<QTemporaryDir> work; // current folder and exchange folder
    std::unique_ptr<TestStation> station;
    // The data module built from fx for the current station; cleanup() drops it first.
    std::unique_ptr<TfrmDB> db;
    // Not owned: the TestReader belongs to station->cardReader. The pointer is kept so tests can
    // set scripts and read the call log, and cleanup() nulls it once the station is gone.
    TestReader* reader = nullptr;
    // These three collect the kiosk callbacks wired in by options(); init() empties them.
    QList<int> kioskMessages;
    QStringList infoTexts;
    int clearInfoStarts = 0;

    // The exchange folder lies inside the work folder, so it is rebuilt for every test; init()
    // creates it.
    QString exchangeDir() const { return work->filePath(QStringLiteral("ybjk")); }

    // Written in GBK. Version is what the library reports to CheckCardLibraryVersion, and the
    // [Messages] entries give the texts for codes 23, 24, 5 and 21 that the tests expect in boxes.
    // QVERIFY returns from this helper only, so the caller goes on after a failed write.
    void writeLibrarySettings(int version) {
        QVERIFY(writeGbk(m_program.filePath(QStringLiteral("ICK_DLL.ini")),
                         QStringLiteral("[ICK_DLL]\r\nCardFolder=cards\r\nVersion=%1\r\n"
                                        "[Messages]\r\n23=%2\r\n24=%3\r\n5=医保卡未入库\r\n"
                                        "21=医保卡无效\r\n")
                             .arg(version)
                             .arg(kNoCard, kOtherKind)));
    }
    // One file per port inside the CardFolder named in the settings; port 2 becomes
    // cards/COM2.txt. A port with no file is a reader with no card.
    void putCardFile(int port, const QString& text) {
        QVERIFY(writeGbk(m_program.filePath(QStringLiteral("cards/COM%1.txt").arg(port)), text));
    }
    // Writes the KIND, NUMBER and INNER lines of a card; callers that need a code or a message
    // write the raw text through putCardFile instead.
    void putCard(int port, const QString& kind, const QString& number, const QString& inner) {
        putCardFile(
            port, QStringLiteral("KIND=%1\r\nNUMBER=%2\r\nINNER=%3\r\n").arg(kind, number, inner));
    }
    // Readers as Login.INI gives them (with the appended ";"), built through the data module.
    void configureReaders(const QString& com, const QString& ickj, const QString& brkl) {
        station->site.ICK.COM = com;
        station->site.ICK.ICKJ = ickj;
        station->site.ICK.BRKL = brkl;
        // The reader lists are built from the three site fields here, so setting site.ICK alone
        // would leave station->readers as they were.
        BuildReaderConfiguration(*station, *db);
    }
    // The name is the code itself. Category "0" marks the hospital kinds and "1" the insurance
    // kinds of this suite; prefix is the KHQZBH card-number prefix, and use is the SYBZ00 value
    // ("0" only for OLD).
    void addKind(const QString& code, const QString& category, const QString& prefix,
                 const QString& use) {
        fx->write(QStringLiteral("insert into IC_KLDM00 (KLDH00, KLMC00, KLLB00, KHQZBH, SYBZ00) "
                                 "values (:P1, :P2, :P3, :P4, :P5)"),
                  {code, code, category, prefix, use});
    }
    // The kind column is always "T". Status is a QVariant so a row can carry a null status, and
    // the staff number and KMH000 default to null and empty.
    void addCard(const QString& cardNo, const QString& inner, const QVariant& patient,
                 const QVariant& status, const QVariant& staffNo = QVariant(),
                 const QString& kmh = QString()) {
        fx->write(QStringLiteral("insert into IC_YHXX00 (ICKH00, ICKNBH, KLDH00, YGBH00, BRID00, "
                                 "KMH000, ZT0000) values (:P1, :P2, :P3, :P4, :P5, :P6, :P7)"),
                  {cardNo, inner, QStringLiteral("T"), staffNo, patient, kmh, status});
    }
    // The name is the text prefix followed by the id; YBID00 is the insurance id that
    // registration-card reads match identity numbers against.
    void addPatient(const QString& id, const QString& insuranceId) {
        fx->write(QStringLiteral("insert into BM_BRXXB0 (BRID00, BRXM00, YBID00) values "
                                 "(:P1, :P2, :P3)"),
                  {id, QStringLiteral("病人") + id, insuranceId});
    }
    // Returns the IC_BBH value as text, so the version tests compare strings such as "6".
    QString recordedVersion() {
        return fx->read(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'IC_BBH'"));
    }
    // Texts of every dialog the station recorded in this test, in the order they were shown.
    QStringList boxes() const { return station->recordedDialogs()->texts(); }
    // The callbacks capture this and append to the fixture's lists, so a CardReading made from
    // these options must not outlive the test.
    CardReadingOptions options(CardReadingStyle style) {
        CardReadingOptions o;
        o.style = style;
        o.showKioskMessage = [this](int message) { kioskMessages << message; };
        o.showInfo = [this](const QString& text) { infoTexts << text; };
        o.startClearInfo = [this]() { ++clearInfoStarts; };
        return o;
    }
    // The insurance interface program counts as running (process list of the fake platform)
    // and exchanges files in exchangeDir().
    void insuranceProgramRuns() {
        // The process list holds the interface program's path, so the station sees it as running;
        // DIR points its file exchange at exchangeDir().
        station->fakePlatform()->processes = {QStringLiteral("C:\\YBJK\\YYSFJK.EXE")};
        station->site.YBJK.DIR = exchangeDir();
    }
    // Writes the card the insurance peer is started with through its --card argument. The same
    // path is used on every call, and the result of the write is not checked here.
    QString insuranceCard(const QString& text) {
        const QString path = work->filePath(QStringLiteral("insurance-card.txt"));
        writeGbk(path, text);
        return path;
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void blankCards_data();
    void blankCards();
    void untouchedNumbersTryNextReader();
    void invalidCharacters_data();
    void invalidCharacters();
    void hospitalCards_data();
    void hospitalCards();
    void insurancePrefix_data();
    void insurancePrefix();
    void modesAndReaders_data();
    void modesAndReaders();
    void cpuCard_data();
    void cpuCard();
    void cpuCardExchangeFailureReachesCaller();
    void registrationCard_data();
    void registrationCard();
    void releaseRefused();
    void readFailures_data();
    void readFailures();
    void cardStatus_data();
    void cardStatus();
    void cardNotRegistered_data();
    void cardNotRegistered();
    void libraryVersion_data();
    void libraryVersion();
    void versionTooOldStopsTheRead();
    void clockSetOnFirstReadOnly();
    void readerCountBelowOne();
    void kioskLibraryMessage_data();
    void kioskLibraryMessage();
    void insuranceWindowClass_data();
    void insuranceWindowClass();
    void cominSettings_data();
    void cominSettings();
    void hostileNumbersAreBound_data();
    void hostileNumbersAreBound();
    void errorDisplayModes_data();
    void errorDisplayModes();
    void idNumber15To18_data();
    void idNumber15To18();
    void cardStatusTexts_data();
    void cardStatusTexts();
    void prefixRule_data();
    void prefixRule();
    void fuzzedCardNumbers();
};

// Runs once before all tests.
void TestCardReading::initTestCase() {
    QVERIFY(m_program.isValid());
    // The library is copied beside the settings file and cards folder that the tests write, under
    // the file name the loader looks for.
    QVERIFY(QFile::copy(QStringLiteral(ICK_DLL_PATH),
                        m_program.filePath(CardReaderLibrary::fileName())));
    // Loaded from the folder rather than from the build path, so it reads the ICK_DLL.ini written
    // into m_program.
    m_library.load(m_program.path());
}

void TestCardReading::init() {
    // Removes the previous test's card files, so every port starts without a card.
    QDir(m_program.filePath(QStringLiteral("cards"))).removeRecursively();
    // Version 6 matches the IC_BBH row inserted below, so reads pass the version check unless a
    // test changes one of the two.
    writeLibrarySettings(6);

    fx = std::make_unique<HospitalDatabase>();
    // create() returns an error text, which is empty on success.
    const QString error = fx->create();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    work = std::make_unique<QTemporaryDir>();
    // Created before any insurance peer is started on it.
    QVERIFY(QDir().mkpath(exchangeDir()));

    // Kind rows of the suite; the SYBZ00 values order them, and OLD has use "0".
    addKind(QStringLiteral("SLE4442"), QStringLiteral("0"), QString(), QStringLiteral("1"));
    addKind(QStringLiteral("YKT"), QStringLiteral("0"), QString(), QStringLiteral("2"));
    addKind(QStringLiteral("YB-FZYB"), QStringLiteral("1"), QStringLiteral("YB"),
            QStringLiteral("3"));
    addKind(QStringLiteral("YB-LYYB"), QStringLiteral("1"), QStringLiteral("LY"),
            QStringLiteral("4"));
    addKind(QStringLiteral("YB-SFZH"), QStringLiteral("1"), QStringLiteral("SFZH"),
            QStringLiteral("5"));
    addKind(QStringLiteral("YB-CPUK"), QStringLiteral("1"), QStringLiteral("CPUK"),
            QStringLiteral("6"));
    addKind(QStringLiteral("OLD"), QStringLiteral("0"), QString(), QStringLiteral("0"));
    addKind(QStringLiteral("CK"), QStringLiteral("0"), QString(), QStringLiteral("7"));
    // ZK01 to ZK05 get use values "91" to "95".
    for (int i = 1; i <= 5; ++i)
        addKind(QStringLiteral("ZK0%1").arg(i), QStringLiteral("0"), QString(),
                QStringLiteral("9%1").arg(i));
    // The accepted hospital: "1123456000000017" carries its code 123456 at positions 2 to 7.
    fx->write(QStringLiteral("insert into IC_YYID00 (YYID00, YYMC00) values (:P1, :P2)"),
              {QStringLiteral("123456"), QStringLiteral("本院")});
    // Bound as a value here as well.
    fx->write(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0) values ('IC_BBH', :P1)"), {6});

    // programFolder is where the library and its settings lie; currentFolder is where error files
    // are written in errorDisplayModes.
    station = std::make_unique<TestStation>();
    station->programFolder = m_program.path();
    station->currentFolder = work->path();
    // The raw pointer is taken before ownership moves into the station; after the move, only the
    // station owns the reader.
    auto testReader = std::make_unique<TestReader>(m_library);
    reader = testReader.get();
    station->cardReader = std::move(testReader);
    // The exchange pauses are recorded at their nominal length and last a tenth of it.
    station->recordedSleeper()->onSleep = [](int ms) {
        // Integer division: a nominal 500 ms pause sleeps 50 ms, and pauses under 10 ms do not
        // sleep at all.
        QThread::msleep(static_cast<unsigned long>(ms / 10));
    };
    // Made after the station is complete, because the data module is built for this station.
    db = fx->dataModule(*station);
    // Default setup: one reader on port 1, model MW-RD-SD, holding only SLE4442 cards; tests that
    // do not call configureReaders read with this.
    configureReaders(QStringLiteral("1;"), QStringLiteral("MW-RD-SD;"), QStringLiteral("SLE4442;"));

    kioskMessages.clear();
    infoTexts.clear();
    clearInfoStarts = 0;
    // The log is a process-wide singleton, so it is cleared and recording is switched on again for
    // every test.
    StatementLog::instance().clear();
    StatementLog::instance().setRecording(true);
}

void TestCardReading::cleanup() {
    // Releases in order: the data module built from fx for this station, then the station, which
    // also destroys the TestReader, then the database and finally the temporary folders.
    db.reset();
    station.reset();
    // The reader died with the station, so the pointer is cleared.
    reader = nullptr;
    fx.reset();
    work.reset();
}

// ---------------------------------------------------------------------------------------------
// Blank cards

void TestCardReading::blankCards_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("blank");

    // Positions in the row names count from 1. Here "9D01" plus these ten digits fills positions 1
    // to 14, so the ten zeros that follow sit at 15 to 24.
    const QString digits10 = QStringLiteral("1234567890");
    // Rule (a): a number beginning "9D01" with zeros at positions 15 to 24 is blank.
    QTest::newRow("(a) 9D01, zeros at 15-24")
        << QStringLiteral("9D01") + digits10 + QString(10, '0') + QStringLiteral("12") << true;
    // Nine zeros followed by "112" put a '1' at position 24, so rule (a) fails.
    QTest::newRow("(a) 9D01, a digit at 24")
        << QStringLiteral("9D01") + digits10 + QString(9, '0') + QStringLiteral("112") << false;
    // The same zeros after "8D01" do not count.
    QTest::newRow("(a) zeros at 15-24 without 9D01")
        << QStringLiteral("8D01") + digits10 + QString(10, '0') + QStringLiteral("12") << false;
    // Rule (b): 14 + 15 + 2 = 31 characters, with positions 15 to 29 all 'F' (or, in the next row,
    // all '0').
    QTest::newRow("(b) 31 characters, F at 15-29")
        << QStringLiteral("12345678901234") + QString(15, 'F') + QStringLiteral("12") << true;
    QTest::newRow("(b) 31 characters, 0 at 15-29")
        << QStringLiteral("12345678901234") + QString(15, '0') + QStringLiteral("12") << true;
    // Fourteen 'F', then '0' at position 29: the two fill characters are not mixed.
    QTest::newRow("(b) F and 0 mixed at 15-29")
        << QStringLiteral("12345678901234") + QString(14, 'F') + QStringLiteral("012") << false;
    // Fifteen digits plus fifteen 'F' make only 30 characters, too short for rule (b).
    QTest::newRow("(b) needs more than 30 characters")
        << QStringLiteral("123456789012345") + QString(15, 'F') << false;
    // Rule (c): a number of 20 or 30 characters whose first 15 characters are all 'F' or all '0'.
    QTest::newRow("(c) 20 characters, first 15 F")
        << QString(15, 'F') + QStringLiteral("12345") << true;
    QTest::newRow("(c) 30 characters, first 15 zero")
        << QString(15, '0') + QStringLiteral("123456789012345") << true;
    // Fifteen 'F' plus 16 digits is 31 characters, outside rule (c).
    QTest::newRow("(c) not for 31 characters")
        << QString(15, 'F') + QStringLiteral("1234567890123456") << false;
    // Fourteen fill characters are one short of rule (c).
    QTest::newRow("(c) 14 F are not 15") << QString(14, 'F') << false;
    QTest::newRow("ordinary number") << QStringLiteral("1123456000000017") << false;
}

void TestCardReading::blankCards() {
    QFETCH(QString, number);
    QFETCH(bool, blank);
    // Checked on its own first, on the Latin-1 bytes.
    QCOMPARE(IsBlankCardNumber(number.toLatin1()), blank);

    // The whole read: a blank card ends the reader without trying its next kind.
    configureReaders(QStringLiteral("1;"), QStringLiteral("MW-RD-SD;"),
                     QStringLiteral("YKT,SLE4442;"));
    putCard(1, QStringLiteral("YKT"), number, QStringLiteral("INNER1"));
    QString kind;
    const bool read = ReadCardNumber(*station, *db, QStringLiteral("1"), kind);
    // A blank card fails the read; any other number is taken as read.
    QCOMPARE(read, !blank);
    QCOMPARE(reader->calls, QStringList{QStringLiteral("1:MW-RD-SD:YKT")});
    // The blank card is reported with the library's code 24 text for the reader's model and kind.
    if (blank) {
        QCOMPARE(boxes(), QStringList{kOtherKind + QStringLiteral(":MW-RD-SD:YKT:24")});
    } else {
        QCOMPARE(boxes(), QStringList{});
        // The number and inner number are stored exactly as the card file holds them.
        QCOMPARE(station->CardNo, number);
        QCOMPARE(station->CardInnerNo, QStringLiteral("INNER1"));
        QCOMPARE(kind, QStringLiteral("YKT"));
    }
}

void TestCardReading::untouchedNumbersTryNextReader() {
    // Reader 1 answers 0 without giving numbers: the 140 "0" characters are a blank card, and
    // the card on reader 2 is read.
    configureReaders(QStringLiteral("1;2;"), QStringLiteral("MW-RD-SD;MW-RD-SD;"),
                     QStringLiteral("YKT;YKT;"));
    putCardFile(1, QStringLiteral("KIND=YKT\r\nCODE=0\r\n"));
    putCard(2, QStringLiteral("YKT"), QStringLiteral("K2000001"), QStringLiteral("N2000001"));
    QString kind;
    QVERIFY(ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    QCOMPARE(reader->calls,
             (QStringList{QStringLiteral("1:MW-RD-SD:YKT"), QStringLiteral("2:MW-RD-SD:YKT")}));
    QCOMPARE(station->CardNo, QStringLiteral("K2000001"));
    QCOMPARE(boxes(), QStringList{});

    // On one reader the same answer is a card that could not be read.
    cleanup();
    // init() rebuilds the fixture after cleanup(), so the second half starts with an empty call
    // log, no boxes and the default readers.
    init();
    configureReaders(QStringLiteral("1;"), QStringLiteral("MW-RD-SD;"), QStringLiteral("YKT;"));
    putCardFile(1, QStringLiteral("KIND=YKT\r\nCODE=0\r\n"));
    // With no reader left to try, the same untouched answer fails the read with the code 24
    // message.
    QVERIFY(!ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    QCOMPARE(boxes(), QStringList{kOtherKind + QStringLiteral(":MW-RD-SD:YKT:24")});
}

// ---------------------------------------------------------------------------------------------
// Characters of the numbers

void TestCardReading::invalidCharacters_data() {
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("inner");
    QTest::addColumn<int>("position"); // -1: accepted

    // Position is the 0-based index of the first byte outside digits, capitals and '@'; "12a456"
    // gives 2. An empty number reports 0.
    QTest::newRow("lower-case letter third") << QByteArray("12a456") << QByteArray("N1") << 2;
    QTest::newRow("blank inside") << QByteArray("12 456") << QByteArray("N1") << 2;
    QTest::newRow("quote") << QByteArray("123'56") << QByteArray("N1") << 3;
    // The literal is split so the \x01 escape does not also swallow the digits after it.
    QTest::newRow("control character first") << QByteArray("\x01"
                                                           "23456")
                                             << QByteArray("N1") << 0;
    QTest::newRow("line feed at the end") << QByteArray("123456\n") << QByteArray("N1") << 6;
    // Two non-ASCII bytes starting at index 3.
    QTest::newRow("GBK byte") << QByteArray("123\xc4\xda") << QByteArray("N1") << 3;
    QTest::newRow("empty number") << QByteArray() << QByteArray("N1") << 0;
    // The inner number is checked after the number passes; "ABc" fails at index 2.
    QTest::newRow("inner number lower case") << QByteArray("123456") << QByteArray("ABc") << 2;
    QTest::newRow("empty inner number") << QByteArray("123456") << QByteArray() << 0;
    QTest::newRow("digits, capitals and @") << QByteArray("09AZ@") << QByteArray("@Z90") << -1;
}

void TestCardReading::invalidCharacters() {
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, inner);
    QFETCH(int, position);
    configureReaders(QStringLiteral("1;"), QStringLiteral("MW-RD-SD;"), QStringLiteral("YKT;"));
    // The script answers code 0 with bytes no card file could hold; it captures the fetched locals
    // by reference, which live for the whole read.
    reader->script = [&](int, const QString&) { return reading(0, number, inner); };

    QString kind;
    const bool read = ReadCardNumber(*station, *db, QStringLiteral("1"), kind);
    QCOMPARE(read, position < 0);
    // The kind is reported even on a failed read, so it is set before the numbers are checked.
    QCOMPARE(kind, QStringLiteral("YKT"));
    if (position < 0) {
        QCOMPARE(station->CardNo, QString::fromLatin1(number));
        QCOMPARE(station->CardInnerNo, QString::fromLatin1(inner));
        QCOMPARE(boxes(), QStringList{});
    } else {
        // The box ends with the position of the first bad byte.
        QCOMPARE(boxes(),
                 QStringList{QStringLiteral("读卡号失败，该卡不是合法卡片！:%1").arg(position)});
    }
}

// ---------------------------------------------------------------------------------------------
// Hospital cards (SLE4442)

void TestCardReading::hospitalCards_data() {
    // For numbers starting with a digit, the six characters after the first are the hospital code;
    // number and inner number must agree on it, and it must be in IC_YYID00.
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("message");

    // Both carry 123456, the accepted hospital.
    QTest::newRow("card of this hospital") << "1123456000000017"
                                           << "9123456000000017" << true << "";
    // 123456 against 654321: the box names both numbers.
    QTest::newRow("hospital codes differ")
        << "1123456000000017"
        << "9654321000000017" << false << "该卡不是合法卡片！:1123456000000017:9654321000000017";
    // The codes agree, but 654321 is not an accepted hospital.
    QTest::newRow("hospital not accepted")
        << "1654321000000017"
        << "9654321000000017" << false << "该卡不是本院合法使用卡片！";
    // A leading letter skips both the comparison and the lookup, even though the codes differ.
    QTest::newRow("number beginning with a letter skips the checks")
        << "A654321000000017"
        << "9111111000000017" << true << "";
    // Numbers too short to carry a code are read without any lookup.
    QTest::newRow("no hospital code: no lookup") << "1"
                                                 << "2" << true << "";
}

void TestCardReading::hospitalCards() {
    QFETCH(QString, number);
    QFETCH(QString, inner);
    QFETCH(bool, read);
    QFETCH(QString, message);
    // The default reader on port 1 holds SLE4442 cards, so this card is found on the first kind.
    putCard(1, QStringLiteral("SLE4442"), number, inner);

    QString kind;
    QCOMPARE(ReadCardNumber(*station, *db, QStringLiteral("1"), kind), read);
    if (read) {
        QCOMPARE(kind, QStringLiteral("SLE4442"));
        QCOMPARE(station->CardNo, number);
        QCOMPARE(station->CardInnerNo, inner);
        QCOMPARE(boxes(), QStringList{});
    } else {
        // A refused card leaves the kind and both numbers empty instead of half filled.
        QCOMPARE(kind, QString());
        QCOMPARE(station->CardNo, QString());
        QCOMPARE(station->CardInnerNo, QString());
        QCOMPARE(boxes(), QStringList{message});
    }
    // The hospital code is bound, never part of the statement.
    for (const auto& entry : StatementLog::instance().matching(QStringLiteral("IC_YYID00")))
        QVERIFY(!entry.sql.contains(number.mid(1, 6)));
}

// ---------------------------------------------------------------------------------------------
// Insurance prefix

void TestCardReading::insurancePrefix_data() {
    // YB-FZYB carries the prefix "YB". At the desk an "MT" number keeps "MT" in front and gets the
    // prefix after it; the kiosk styles put the prefix in front of the whole number.
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("cardNo");

    // "MT12345" becomes "MT" + "YB" + "12345".
    QTest::newRow("desk: MT number") << "desk"
                                     << "MT12345"
                                     << "MTYB12345";
    QTest::newRow("desk: other number") << "desk"
                                        << "12345"
                                        << "YB12345";
    QTest::newRow("desk: MT alone") << "desk"
                                    << "MT"
                                    << "MTYB";
    // "YB" + "MT12345".
    QTest::newRow("kiosk: MT number gets the prefix") << "kiosk"
                                                      << "MT12345"
                                                      << "YBMT12345";
    QTest::newRow("item-status kiosk: MT number gets the prefix") << "itemStatusKiosk"
                                                                  << "MT12345"
                                                                  << "YBMT12345";
    QTest::newRow("kiosk: other number") << "kiosk"
                                         << "12345"
                                         << "YB12345";
}

void TestCardReading::insurancePrefix() {
    QFETCH(QString, style);
    QFETCH(QString, number);
    QFETCH(QString, cardNo);
    configureReaders(QStringLiteral("1;"), QStringLiteral("MW-RD-SD;"), QStringLiteral("YB-FZYB;"));
    putCard(1, QStringLiteral("YB-FZYB"), number, number);
    // Built with an explicit style, unlike the free ReadCardNumber calls elsewhere.
    CardReading reading(*station, *db, options(styleNamed(style)));
    QString kind;
    QVERIFY(reading.ReadCardNumber(QStringLiteral("1"), kind));
    QCOMPARE(kind, QStringLiteral("YB-FZYB"));
    QCOMPARE(station->CardNo, cardNo);
    // putCard wrote the number as the inner number too, so both get the same prefix.
    QCOMPARE(station->CardInnerNo, cardNo);
}

// ---------------------------------------------------------------------------------------------
// Modes, readers and kinds

void TestCardReading::modesAndReaders_data() {
    QTest::addColumn<QString>("com");
    QTest::addColumn<QString>("ickj");
    QTest::addColumn<QString>("brkl");
    QTest::addColumn<QString>("ygkl2");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("cards"); // "port|KIND|NUMBER" or "port|raw card file"
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("messages");

    // Reader settings as Login.INI gives them, each list ending in ";".
    const QString one = QStringLiteral("1;");
    const QString mw = QStringLiteral("MW-RD-SD;");
    const QString two = QStringLiteral("1;2;");
    const QString mw2 = QStringLiteral("MW-RD-SD;MW-CPU;");
    const QString wrongKind = QStringLiteral("卡类型不正确,不是此类病人的卡类型!");

    // Mode 1 tries the reader's kinds in BRKL order: SLE4442 finds nothing, and YB-FZYB reads the
    // card and gets its "YB" prefix.
    QTest::newRow("mode 1: second kind of the reader")
        << one << mw << "SLE4442,YB-FZYB;"
        << ""
        << "1" << QStringList{"1|YB-FZYB|12345"} << true << "YB-FZYB"
        << "YB12345" << QStringList{"1:MW-RD-SD:SLE4442", "1:MW-RD-SD:YB-FZYB"} << QStringList{};
    // An unknown mode such as "9" reads exactly as mode 1.
    QTest::newRow("other modes read as 1")
        << one << mw << "SLE4442,YB-FZYB;"
        << ""
        << "9" << QStringList{"1|YB-FZYB|12345"} << true << "YB-FZYB"
        << "YB12345" << QStringList{"1:MW-RD-SD:SLE4442", "1:MW-RD-SD:YB-FZYB"} << QStringList{};
    // Mode 2 leaves out category "0" kinds, so SLE4442 is never tried.
    QTest::newRow("mode 2: hospital kinds skipped")
        << one << mw << "SLE4442,YB-FZYB;"
        << ""
        << "2" << QStringList{"1|YB-FZYB|12345"} << true << "YB-FZYB"
        << "YB12345" << QStringList{"1:MW-RD-SD:YB-FZYB"} << QStringList{};
    // Mode 3 tries SLE4442 but not YB-FZYB; with nothing read, the insurance kind last on the last
    // reader gives the wrong-kind box and becomes the reported kind.
    QTest::newRow("mode 3: insurance kind last on the last reader")
        << one << mw << "SLE4442,YB-FZYB;"
        << ""
        << "3" << QStringList{"1|YB-FZYB|12345"} << false << "YB-FZYB"
        << "" << QStringList{"1:MW-RD-SD:SLE4442"} << QStringList{wrongKind};
    // Both kinds are insurance kinds, so mode 3 reads nothing at all and names the last one.
    QTest::newRow("mode 3: only insurance kinds")
        << one << mw << "YB-FZYB,YB-LYYB;"
        << ""
        << "3" << QStringList{"1|YB-FZYB|12345"} << false << "YB-LYYB"
        << "" << QStringList{} << QStringList{wrongKind};
    // Reader 1 has no kind mode 3 uses, so the read moves straight to reader 2.
    QTest::newRow("mode 3: first reader without usable kinds, card on the second")
        << two << mw2 << "YB-FZYB;SLE4442;"
        << ""
        << "3" << QStringList{"2|SLE4442|A1"} << true << "SLE4442"
        << "A1" << QStringList{"2:MW-CPU:SLE4442"} << QStringList{};
    // Reader 1 tries both its kinds before reader 2 reads.
    QTest::newRow("card on the second reader")
        << two << mw2 << "SLE4442,YKT;YB-FZYB;"
        << ""
        << "1" << QStringList{"2|YB-FZYB|777"} << true << "YB-FZYB"
        << "YB777" << QStringList{"1:MW-RD-SD:SLE4442", "1:MW-RD-SD:YKT", "2:MW-CPU:YB-FZYB"}
        << QStringList{};
    // After every reader and kind fails, the box names the last model and kind with code 23.
    QTest::newRow("no card anywhere: last reader and kind named")
        << two << mw2 << "SLE4442,YKT;YB-FZYB,YB-LYYB;"
        << ""
        << "1" << QStringList{} << false << "YB-LYYB"
        << ""
        << QStringList{"1:MW-RD-SD:SLE4442", "1:MW-RD-SD:YKT", "2:MW-CPU:YB-FZYB",
                       "2:MW-CPU:YB-LYYB"}
        << QStringList{kNoCard + ":MW-CPU:YB-LYYB:23"};
    // Code 7 on reader 1 ends that reader before YKT, and reader 2 then reads.
    QTest::newRow("reader fault ends that reader, next reader reads")
        << two << mw2 << "SLE4442,YKT;YKT;"
        << ""
        << "1" << QStringList{"1|CODE=7", "2|YKT|K9"} << true << "YKT"
        << "K9" << QStringList{"1:MW-RD-SD:SLE4442", "2:MW-CPU:YKT"} << QStringList{};
    // On the last reader, the MESSAGE line of the card file becomes the box text with code 7.
    QTest::newRow("reader fault on the last reader: its message")
        << one << mw << "SLE4442,YKT;"
        << ""
        << "1" << QStringList{"1|CODE=7\r\nMESSAGE=读卡器故障"} << false << "SLE4442"
        << "" << QStringList{"1:MW-RD-SD:SLE4442"} << QStringList{"读卡器故障:MW-RD-SD:SLE4442:7"};
    // Mode 0 ignores BRKL and tries SLE4442; without YGKL2 there is no second kind, and the YKT
    // card gives code 24.
    QTest::newRow("mode 0 without YGKL2: no second kind")
        << one << mw << "YKT;"
        << ""
        << "0" << QStringList{"1|YKT|S1"} << false << "SLE4442"
        << "" << QStringList{"1:MW-RD-SD:SLE4442"}
        << QStringList{kOtherKind + ":MW-RD-SD:SLE4442:24"};
    // YGKL2 adds YKT as a second kind after SLE4442.
    QTest::newRow("mode 0 with YGKL2: second staff kind")
        << one << mw << "YB-FZYB;"
        << "YKT"
        << "0" << QStringList{"1|YKT|S1"} << true << "YKT"
        << "S1" << QStringList{"1:MW-RD-SD:SLE4442", "1:MW-RD-SD:YKT"} << QStringList{};
    // BRKL names only YB-FZYB, but mode 0 still reads SLE4442.
    QTest::newRow("mode 0 ignores the reader's kinds")
        << one << mw << "YB-FZYB;"
        << ""
        << "0" << QStringList{"1|SLE4442|A2"} << true << "SLE4442"
        << "A2" << QStringList{"1:MW-RD-SD:SLE4442"} << QStringList{};
    // "ALL" gives eleven kinds in this order, OLD and CK not among them; the card is found only on
    // the last.
    QTest::newRow("more than ten kinds: the last one reads")
        << one << mw << "ALL;"
        << ""
        << "1" << QStringList{"1|ZK05|Z5"} << true << "ZK05"
        << "Z5" << QStringList{"1:MW-RD-SD:SLE4442", "1:MW-RD-SD:YKT",     "1:MW-RD-SD:YB-FZYB",
                               "1:MW-RD-SD:YB-LYYB", "1:MW-RD-SD:YB-SFZH", "1:MW-RD-SD:YB-CPUK",
                               "1:MW-RD-SD:ZK01",    "1:MW-RD-SD:ZK02",    "1:MW-RD-SD:ZK03",
                               "1:MW-RD-SD:ZK04",    "1:MW-RD-SD:ZK05"}
        << QStringList{};
}

void TestCardReading::modesAndReaders() {
    QFETCH(QString, com);
    QFETCH(QString, ickj);
    QFETCH(QString, brkl);
    QFETCH(QString, ygkl2);
    QFETCH(QString, mode);
    QFETCH(QStringList, cards);
    QFETCH(bool, read);
    QFETCH(QString, kind);
    QFETCH(QString, cardNo);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, messages);

    // Set before configureReaders, so the build sees it.
    station->site.ICK.YGKL2 = ygkl2;
    configureReaders(com, ickj, brkl);
    // Three parts write a card with the number as its inner number; two parts write raw card-file
    // text, so "1|CODE=7" puts "CODE=7\r\n" into COM1.txt.
    for (const QString& card : cards) {
        const QStringList parts = card.split(QLatin1Char('|'));
        if (parts.size() == 3)
            putCard(parts[0].toInt(), parts[1], parts[2], parts[2]);
        else
            putCardFile(parts[0].toInt(), parts[1] + QStringLiteral("\r\n"));
    }

    QString readKind;
    // The mode is the string passed as the first argument.
    QCOMPARE(ReadCardNumber(*station, *db, mode, readKind), read);
    QCOMPARE(reader->calls, calls);
    QCOMPARE(readKind, kind);
    QCOMPARE(boxes(), messages);
    if (read)
        QCOMPARE(station->CardNo, cardNo);
    // The working list ends with "END" and holds the kinds of the last reader walked.
    QCOMPARE(station->readers.ActiveKinds.last(), QStringLiteral("END"));
}

// ---------------------------------------------------------------------------------------------
// Insurance CPU cards ("KX-NH-YKT" readers)

void TestCardReading::cpuCard_data() {
    // Cards read through a "KX-NH-YKT" reader. cominAfter is site.ICK.COMIN after the read.
    QTest::addColumn<QString>("brkl");
    QTest::addColumn<bool>("programRuns");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("cominAfter");

    // The YB-CPUK card comes through the interface program; its number gets the "CPUK" prefix, and
    // the inner number equals it.
    QTest::newRow("CPU card through the interface program")
        << "YB-CPUK;" << true << true << "YB-CPUK"
        << "CPUK123456789012345678900000" << QStringList{} << "1";
    // Without the program, the read fails with one box and COMIN stays "0".
    QTest::newRow("no interface program: no card") << "YB-CPUK;" << false << false << ""
                                                   << "" << QStringList{"读卡号失败"} << "0";
    // A reader group of SLE4442 reads the card file through the library even on this model.
    QTest::newRow("group SLE4442 reads through the library")
        << "SLE4442;" << true << true << "SLE4442"
        << "A123456000000017" << QStringList{} << "0";
}

void TestCardReading::cpuCard() {
    QFETCH(QString, brkl);
    QFETCH(bool, programRuns);
    QFETCH(bool, read);
    QFETCH(QString, kind);
    QFETCH(QString, cardNo);
    QFETCH(QStringList, messages);
    QFETCH(QString, cominAfter);

    // The card file on port 1 is only used by the SLE4442 row.
    configureReaders(QStringLiteral("1;"), QStringLiteral("KX-NH-YKT;"), brkl);
    putCard(1, QStringLiteral("SLE4442"), QStringLiteral("A123456000000017"),
            QStringLiteral("B123456000000017"));
    InsurancePeer peer;
    // The peer is started only when the program counts as running; otherwise only the exchange
    // folder is set, with no program in the process list.
    if (programRuns) {
        insuranceProgramRuns();
        QVERIFY(peer.start(
            QStringLiteral(INSURANCE_STANDIN), exchangeDir(),
            {QStringLiteral("--card"),
             insuranceCard(QStringLiteral("CPUDATA=861A0012345678901234567890FFFF\r\n"))}));
    } else {
        station->site.YBJK.DIR = exchangeDir();
    }

    QString readKind;
    QCOMPARE(ReadCardNumber(*station, *db, QStringLiteral("1"), readKind), read);
    QCOMPARE(boxes(), messages);
    // After a CPU card read the port is recorded as held (COMIN "1").
    QCOMPARE(station->site.ICK.COMIN, cominAfter);
    if (read) {
        QCOMPARE(readKind, kind);
        QCOMPARE(station->CardNo, cardNo);
        // For YB-CPUK the inner number equals the card number; the library read keeps the card
        // file's INNER.
        QCOMPARE(station->CardInnerNo,
                 kind == QLatin1String("YB-CPUK") ? cardNo : QStringLiteral("B123456000000017"));
    } else {
        QCOMPARE(station->CardNo, QString());
    }
    // The CPU card never goes to the library; a "SLE4442" group does.
    QCOMPARE(reader->calls.isEmpty(), brkl != QLatin1String("SLE4442;"));
}

// A broken exchange with the interface program raises StationError out of ReadCardNumber instead
// of becoming a false result.
void TestCardReading::cpuCardExchangeFailureReachesCaller() {
    configureReaders(QStringLiteral("1;"), QStringLiteral("KX-NH-YKT;"),
                     QStringLiteral("YB-CPUK;"));
    insuranceProgramRuns();
    InsurancePeer peer;
    // "--broken half" is an argument to the peer; the test only needs the exchange to fail.
    QVERIFY(
        peer.start(QStringLiteral(INSURANCE_STANDIN), exchangeDir(),
                   {QStringLiteral("--card"), insuranceCard(QStringLiteral("CPUDATA=861A00\r\n")),
                    QStringLiteral("--broken"), QStringLiteral("half")}));
    QString kind;
    QVERIFY_THROWS_EXCEPTION(StationError,
                             ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
}

// ---------------------------------------------------------------------------------------------
// Insurance registration cards

void TestCardReading::registrationCard_data() {
    QTest::addColumn<QString>("card"); // card of the insurance stand-in
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QStringList>("messages");

    // Registered: SFZHC1001; SFZH350102198001015678; SFZH11010519491231002x; patient P77
    // (insurance id 350102800101007) with card SFZHINS000000077; patient P88 (insurance id
    // 350102198001019999) with a blank card SFZHINS000000088; patient P99 (insurance id
    // 350102198001019990) with only a void card.
    QTest::newRow("by card number") << "CARDNO=C1001\r\nID0000=350102198001011234\r\n"
                                    << true << "SFZHC1001" << QStringList{};
    // SFZH + identity number matches a registered card directly.
    QTest::newRow("by identity number") << "CARDNO=C2002\r\nID0000=350102198001015678\r\n"
                                        << true << "SFZH350102198001015678" << QStringList{};
    // The 15-character id is widened to 18 characters ("19" inserted after the region code, check
    // character 'x' appended) and matched as SFZH + 18.
    QTest::newRow("15-character identity number converted, check x")
        << "CARDNO=C3003\r\nID0000=110105491231002\r\n"
        << true << "SFZH11010519491231002x" << QStringList{};
    // The 15-character id is P77's insurance id, so that patient's card SFZHINS000000077 is
    // returned.
    QTest::newRow("15-character identity number of a patient")
        << "CARDNO=C4004\r\nID0000=350102800101007\r\n"
        << true << "SFZHINS000000077" << QStringList{};
    // P88's card has status 0 (blank) and is still returned as the read card.
    QTest::newRow("18-character identity number of a patient with a blank card")
        << "CARDNO=C5005\r\nID0000=350102198001019999\r\n"
        << true << "SFZHINS000000088" << QStringList{};
    // P99's only card has status 3, so the read fails with a box and the library's code 5 text.
    QTest::newRow("patient with only a void card")
        << "CARDNO=C6006\r\nID0000=350102198001019990\r\n"
        << false << ""
        << QStringList{"请先在院内卡具上将该医保卡入库！", "医保卡未入库:MW-RD-SD:YB-SFZH:5"};
    // An unknown 15-character id gets the longer box text, again followed by code 5.
    QTest::newRow("15 characters found nowhere")
        << "CARDNO=C7007\r\nID0000=350102800101099\r\n"
        << false << ""
        << QStringList{"请先在院内卡具上将该医保卡入库！如果入库不成功，那该卡可能是作废卡！",
                       "医保卡未入库:MW-RD-SD:YB-SFZH:5"};
    // VALID=N fails the read with the library's code 21 text.
    QTest::newRow("card declared invalid")
        << "CARDNO=C8008\r\nVALID=N\r\n"
        << false << ""
        << QStringList{"医保读卡失败,valid0=FALSE", "医保卡无效:MW-RD-SD:YB-SFZH:21"};
}

void TestCardReading::registrationCard() {
    QFETCH(QString, card);
    QFETCH(bool, read);
    QFETCH(QString, cardNo);
    QFETCH(QStringList, messages);

    // Registered cards: status 1 except P88's card (0) and P99's card (3).
    addCard(QStringLiteral("SFZHC1001"), QStringLiteral("SFZHC1001"), QStringLiteral("P11"), 1);
    addCard(QStringLiteral("SFZH350102198001015678"), QStringLiteral("N1"), QStringLiteral("P12"),
            1);
    addCard(QStringLiteral("SFZH11010519491231002x"), QStringLiteral("N2"), QStringLiteral("P13"),
            1);
    addPatient(QStringLiteral("P77"), QStringLiteral("350102800101007"));
    addCard(QStringLiteral("SFZHINS000000077"), QStringLiteral("N3"), QStringLiteral("P77"), 1);
    addPatient(QStringLiteral("P88"), QStringLiteral("350102198001019999"));
    addCard(QStringLiteral("SFZHINS000000088"), QStringLiteral("N4"), QStringLiteral("P88"), 0);
    addPatient(QStringLiteral("P99"), QStringLiteral("350102198001019990"));
    addCard(QStringLiteral("SFZHVOID00000099"), QStringLiteral("N5"), QStringLiteral("P99"), 3);

    configureReaders(QStringLiteral("1;"), QStringLiteral("MW-RD-SD;"), QStringLiteral("YB-SFZH;"));
    // With AUTOO "1", the read leaves [YBJK] COMIN at "1", as checked below.
    station->site.ICK.AUTOO = QStringLiteral("1");
    insuranceProgramRuns();
    InsurancePeer peer;
    QVERIFY(peer.start(QStringLiteral(INSURANCE_STANDIN), exchangeDir(),
                       {QStringLiteral("--card"), insuranceCard(card)}));
    // Cleared after the inserts above, so only statements of the read are checked.
    StatementLog::instance().clear();

    QString kind;
    QCOMPARE(ReadCardNumber(*station, *db, QStringLiteral("1"), kind), read);
    QCOMPARE(boxes(), messages);
    QCOMPARE(kind, QStringLiteral("YB-SFZH"));
    QCOMPARE(reader->calls, QStringList{}); // read through the exchange only
    if (read) {
        QCOMPARE(station->CardNo, cardNo);
        QCOMPARE(station->CardInnerNo, cardNo);
    }
    QCOMPARE(station->site.YBJK.COMIN, QStringLiteral("1")); // AUTOO
    // Card and identity numbers reach the register only as bound values.
    for (const auto& entry : StatementLog::instance().matching(QStringLiteral("IC_YHXX00"))) {
        // None of the identity-number fragments or the SFZH prefix may appear in statement text,
        // and each statement carries bound values.
        QVERIFY2(!entry.sql.contains(QStringLiteral("3501")) && !entry.sql.contains("1101") &&
                     !entry.sql.contains(QStringLiteral("SFZH")),
                 qPrintable(entry.sql));
        QVERIFY(!entry.values.isEmpty());
    }
}

// The release exchange fails (the port stays with the interface program) while the library
// still reads: the numbers were not taken from the card, so the read fails instead of
// answering true with empty numbers.
void TestCardReading::releaseRefused() {
    putCard(1, QStringLiteral("SLE4442"), QStringLiteral("1123456000000017"),
            QStringLiteral("9123456000000017"));
    insuranceProgramRuns();
    // Both COMIN flags at "1": the port is held by the interface program, so a release is asked
    // for before the library reads.
    station->site.ICK.COMIN = QStringLiteral("1");
    station->site.YBJK.COMIN = QStringLiteral("1");
    // Canned reply to the release request: answered, but not successful.
    const QString canned = work->filePath(QStringLiteral("refused.txt"));
    QVERIFY(writeBytes(canned, "[control]\r\nreply=TRUE\r\nsuccess=FALSE\r\nmessage=busy\r\n"));
    InsurancePeer peer;
    QVERIFY(peer.start(QStringLiteral(INSURANCE_STANDIN), exchangeDir(),
                       {QStringLiteral("--reply"), canned}));

    QString kind;
    QVERIFY(!ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    // The port stays marked as held, unlike cominSettings, where a release leaves COMIN at "0".
    QCOMPARE(station->site.ICK.COMIN, QStringLiteral("1"));
    // The library is still called once; only the numbers are refused.
    QCOMPARE(reader->calls, QStringList{QStringLiteral("1:MW-RD-SD:SLE4442")});
    QCOMPARE(boxes(), QStringList{QStringLiteral("读卡号失败")});
    QCOMPARE(station->CardNo, QString());
    QCOMPARE(station->CardInnerNo, QString());
}

// ---------------------------------------------------------------------------------------------
// A failure raised while reading

void TestCardReading::readFailures_data() {
    // The failing port throws StationError; the other port answers code 23 (no card).
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("failingPort");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("cardMessage");
    QTest::addColumn<QList<int>>("shownMessages");

    // At the desk, a failure on the first reader ends the read at once, without a box and without
    // reader 2.
    QTest::newRow("desk, first of two readers: no message, no second reader")
        << "desk" << 1 << QStringList{"1:MW-RD-SD:SLE4442"} << QStringList{} << "" << QList<int>{};
    // On the last reader, the desk shows a box.
    QTest::newRow("desk, last reader")
        << "desk" << 2 << QStringList{"1:MW-RD-SD:SLE4442", "2:MW-RD-SD:SLE4442"}
        << QStringList{"读卡号失败"} << "" << QList<int>{};
    // Kiosk styles show no box; they set CardMessage and pass kiosk message 0.
    QTest::newRow("kiosk, first reader: no box")
        << "kiosk" << 1 << QStringList{"1:MW-RD-SD:SLE4442"} << QStringList{}
        << "读卡失败，可能未插卡" << QList<int>{0};
    QTest::newRow("item-status kiosk, last reader: no box")
        << "itemStatusKiosk" << 2 << QStringList{"1:MW-RD-SD:SLE4442", "2:MW-RD-SD:SLE4442"}
        << QStringList{} << "读卡失败，可能未插卡" << QList<int>{0};
}

void TestCardReading::readFailures() {
    QFETCH(QString, style);
    QFETCH(int, failingPort);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, messages);
    QFETCH(QString, cardMessage);
    QFETCH(QList<int>, shownMessages);

    // Two readers with one kind each, so the call log shows exactly how far the read got.
    configureReaders(QStringLiteral("1;2;"), QStringLiteral("MW-RD-SD;MW-RD-SD;"),
                     QStringLiteral("SLE4442;SLE4442;"));
    reader->script = [&](int port, const QString&) {
        if (port == failingPort)
            throw StationError(QStringLiteral("读卡器没有响应"));
        // This `reading` is the helper function: the local CardReading below is declared after the
        // lambda.
        return reading(23, {}, {});
    };
    // From here on, the name `reading` refers to this object within the function.
    CardReading reading(*station, *db, options(styleNamed(style)));
    QString kind;
    QVERIFY(!reading.ReadCardNumber(QStringLiteral("1"), kind));
    QCOMPARE(reader->calls, calls);
    QCOMPARE(boxes(), messages);
    QCOMPARE(station->CardMessage, cardMessage);
    QCOMPARE(kioskMessages, shownMessages);
}

// ---------------------------------------------------------------------------------------------
// The issued card and its status

void TestCardReading::cardStatus_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<QString>("text"); // empty: accepted

    const QStringList styles{"desk", "kiosk", "itemStatusKiosk"};
    for (const QString& style : styles) {
        // Rows are named "style, name", for example "kiosk, void".
        const auto row = [&style](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", qPrintable(style), name);
        };
        row("blank") << style << QVariant(0) << "此卡为空白卡";
        row("valid") << style << QVariant(1) << "";
        row("paused") << style << QVariant(2) << "此卡为暂停使用卡";
        row("void") << style << QVariant(3) << "此卡为作废卡";
        row("invalid") << style << QVariant(4) << "此卡为无效卡";
        // Any status outside 0 to 4 gets the ask-an-administrator text.
        row("other value") << style << QVariant(7) << "请找管理员求助";
        // A null status is treated as 0, a blank card.
        row("no status") << style << QVariant() << "此卡为空白卡";
    }
}

void TestCardReading::cardStatus() {
    QFETCH(QString, style);
    QFETCH(QVariant, status);
    QFETCH(QString, text);
    putCard(1, QStringLiteral("SLE4442"), QStringLiteral("1123456000000017"),
            QStringLiteral("9123456000000017"));
    // The registered inner number matches the card file, so the card is found and only its status
    // decides.
    addCard(QStringLiteral("1123456000000017"), QStringLiteral("9123456000000017"),
            QStringLiteral("P1001"), status, 321, QStringLiteral("KM-1001"));

    const CardReadingStyle readingStyle = styleNamed(style);
    CardReading reading(*station, *db, options(readingStyle));
    CardHolder holder;
    // The holder is filled even when the status refuses the card.
    const bool valid = reading.ReadValidCard(QStringLiteral("1"), holder);
    QCOMPARE(valid, text.isEmpty());
    QCOMPARE(holder.CardNo, QStringLiteral("1123456000000017"));
    QCOMPARE(holder.PatientId, QStringLiteral("P1001"));
    QCOMPARE(holder.StaffNo, 321);
    QCOMPARE(holder.KMH000, QStringLiteral("KM-1001"));
    // A null status reaches the holder as 0.
    QCOMPARE(holder.Status, status.isNull() ? 0 : status.toInt());

    // The desk shows the status in a box; the kiosk styles put it on the message line and the info
    // callback.
    if (readingStyle == CardReadingStyle::desk) {
        QCOMPARE(boxes(), text.isEmpty() ? QStringList{} : QStringList{text});
        QCOMPARE(station->CardMessage, QString());
    } else {
        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(station->CardMessage, text);
        QCOMPARE(infoTexts, text.isEmpty() ? QStringList{} : QStringList{text});
        const bool refused = !text.isEmpty();
        // Only the kiosk style starts clearing the info after a refusal.
        QCOMPARE(clearInfoStarts, refused && readingStyle == CardReadingStyle::kiosk ? 1 : 0);
        // Only the item-status kiosk shows kiosk message 0.
        QCOMPARE(kioskMessages, refused && readingStyle == CardReadingStyle::itemStatusKiosk
                                    ? QList<int>{0}
                                    : QList<int>{});
    }
}

void TestCardReading::cardNotRegistered_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("desk") << "desk";
    QTest::newRow("kiosk") << "kiosk";
    QTest::newRow("item-status kiosk") << "itemStatusKiosk";
}

void TestCardReading::cardNotRegistered() {
    QFETCH(QString, style);
    putCard(1, QStringLiteral("SLE4442"), QStringLiteral("1123456000000017"),
            QStringLiteral("9123456000000017"));
    // The same card number with another inner number is not this card.
    addCard(QStringLiteral("1123456000000017"), QStringLiteral("9123456000000099"),
            QStringLiteral("P1"), 1);
    const CardReadingStyle readingStyle = styleNamed(style);
    CardReading reading(*station, *db, options(readingStyle));
    CardHolder holder;
    // The lookup matches number and inner number together, so the registered row is not this card.
    QVERIFY(!reading.ReadValidCard(QStringLiteral("1"), holder));
    const QString text = QStringLiteral("在数据库中不存在此IC卡,请入库登记！");
    QCOMPARE(boxes(), QStringList{text}); // CWXSFS "0": a box for every caller
    // Kiosk styles also set the message line and the info callback.
    if (readingStyle == CardReadingStyle::desk) {
        QCOMPARE(station->CardMessage, QString());
    } else {
        QCOMPARE(station->CardMessage, text);
        QCOMPARE(infoTexts, QStringList{text});
        QCOMPARE(kioskMessages,
                 readingStyle == CardReadingStyle::itemStatusKiosk ? QList<int>{0} : QList<int>{});
        // Unlike a status refusal, this never starts clearing the info.
        QCOMPARE(clearInfoStarts, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Library version and clock

void TestCardReading::libraryVersion_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QVariant>("recorded"); // null: no IC_BBH row
    QTest::addColumn<int>("library");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("recordedAfter");

    // At the desk a newer library is accepted but the record is left at 6.
    QTest::newRow("desk: older refused") << "desk" << QVariant(6) << 5 << false << "6";
    QTest::newRow("desk: equal") << "desk" << QVariant(6) << 6 << true << "6";
    QTest::newRow("desk: newer, record kept") << "desk" << QVariant(6) << 7 << true << "6";
    // With no row, the library's version is recorded, at the desk as well.
    QTest::newRow("desk: no record, created") << "desk" << QVariant() << 7 << true << "7";
    QTest::newRow("kiosk: older refused") << "kiosk" << QVariant(6) << 5 << false << "6";
    QTest::newRow("kiosk: equal") << "kiosk" << QVariant(6) << 6 << true << "6";
    // Kiosk styles raise the record to the newer version.
    QTest::newRow("kiosk: newer raises the record") << "kiosk" << QVariant(6) << 7 << true << "7";
    QTest::newRow("item-status kiosk: newer raises the record")
        << "itemStatusKiosk" << QVariant(6) << 7 << true << "7";
    QTest::newRow("kiosk: no record, created") << "kiosk" << QVariant() << 7 << true << "7";
}

void TestCardReading::libraryVersion() {
    QFETCH(QString, style);
    QFETCH(QVariant, recorded);
    QFETCH(int, library);
    QFETCH(bool, usable);
    QFETCH(QString, recordedAfter);

    // The row from init() is removed first, so a null parameter really means no row.
    fx->write(QStringLiteral("delete from XT_XTCS00 where NAME00 = 'IC_BBH'"));
    if (!recorded.isNull())
        fx->write(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0) values ('IC_BBH', :P1)"),
                  {recorded});
    // The library reports this version from now on.
    writeLibrarySettings(library);

    const CardReadingStyle readingStyle = styleNamed(style);
    CardReading reading(*station, *db, options(readingStyle));
    QCOMPARE(reading.CheckCardLibraryVersion(), usable);
    QCOMPARE(recordedVersion(), recordedAfter);
    // A version check counts as one card read.
    QCOMPARE(station->CardReadCount, 1);

    const QString tooOld =
        QStringLiteral("ICK_DLL.dll动态连接库版本太低，请更新动态连接库ICK_DLL.dll");
    if (readingStyle == CardReadingStyle::desk) {
        QCOMPARE(boxes(), usable ? QStringList{} : QStringList{tooOld});
        // The desk never updates the record.
        QCOMPARE(StatementLog::instance().matching(QStringLiteral("update XT_XTCS00")).size(), 0);
    } else {
        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(station->CardMessage, usable ? QString() : tooOld);
    }
    // The version reaches the database as a bound value.
    for (const auto& entry : StatementLog::instance().matching(QStringLiteral("XT_XTCS00")))
        QVERIFY(!entry.sql.contains(QString::number(library)));

    // A second check against the record now in force.
    station->recordedDialogs()->boxes.clear();
    // Checks again against the record now stored: a kiosk that raised it to 7 with library 7 is
    // still usable.
    QCOMPARE(reading.CheckCardLibraryVersion(), usable);
}

void TestCardReading::versionTooOldStopsTheRead() {
    // Library 5 against record 6.
    writeLibrarySettings(5);
    putCard(1, QStringLiteral("SLE4442"), QStringLiteral("1123456000000017"),
            QStringLiteral("9123456000000017"));
    QString kind;
    QVERIFY(!ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    // The version check runs before any reader is called.
    QCOMPARE(reader->calls, QStringList{});
    QCOMPARE(boxes(), QStringList{QStringLiteral(
                          "ICK_DLL.dll动态连接库版本太低，请更新动态连接库ICK_DLL.dll")});
}

void TestCardReading::clockSetOnFirstReadOnly() {
    // The PC clock is fixed at 08:00; the server starts two hours ahead.
    const QDateTime pc(QDate(2024, 3, 1), QTime(8, 0, 0));
    station->clock = std::make_unique<FixedClock>(pc);
    QDateTime server = pc.addSecs(2 * 3600);
    // The server clock reads `server` by reference, so changing the local moves it.
    db->DBHis.setClock([&server]() { return server; });
    putCard(1, QStringLiteral("SLE4442"), QStringLiteral("1123456000000017"),
            QStringLiteral("9123456000000017"));
    // A reference to the platform's list, so it shows every later clock set.
    const QList<QDateTime>& set = station->fakePlatform()->clockSetTo;

    QString kind;
    QVERIFY(ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    // The first read of the process sets the clock to the server time even though it is only two
    // hours off.
    QCOMPARE(set, QList<QDateTime>{server}); // the first read of the process
    QCOMPARE(station->CardReadCount, 1);

    QVERIFY(ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    QCOMPARE(set.size(), 1); // two hours off: left alone
    server = pc.addSecs(24 * 3600 - 1);
    QVERIFY(ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    QCOMPARE(set.size(), 1); // just under a day
    // Exactly 24 hours ahead is enough to set it again.
    server = pc.addSecs(24 * 3600);
    QVERIFY(ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    QCOMPARE(set.size(), 2); // a whole day ahead
    QCOMPARE(set.last(), server);
    // A day and a minute behind also sets it.
    server = pc.addSecs(-24 * 3600 - 60);
    QVERIFY(ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    QCOMPARE(set.size(), 3); // a day behind
    // Five reads, counted whether or not the clock was set.
    QCOMPARE(station->CardReadCount, 5);
    // Removes the clock that captures the local `server` before that local goes out of scope.
    db->DBHis.setClock({});
}

void TestCardReading::readerCountBelowOne() {
    // Set after the reader lists were built.
    station->readers.ReaderCount = 0;
    CardReading reading(*station, *db, options(CardReadingStyle::kiosk));
    QString kind;
    // The kiosk style still shows a box, and the same text goes to the message line.
    QVERIFY(!reading.ReadCardNumber(QStringLiteral("1"), kind));
    QCOMPARE(boxes(), QStringList{QStringLiteral("login.ini中卡参数设置错误！")});
    QCOMPARE(station->CardMessage, QStringLiteral("login.ini中卡参数设置错误！"));
    // The count, clock and reader stay untouched, so this check comes before the version check and
    // the clock step.
    QCOMPARE(station->CardReadCount, 0);
    QCOMPARE(station->fakePlatform()->clockSetTo.size(), 0);
    QCOMPARE(reader->calls, QStringList{});
}

// ---------------------------------------------------------------------------------------------
// Kiosk differences

void TestCardReading::kioskLibraryMessage_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("polling"); // SFZDDK
    QTest::addColumn<QStringList>("messages");

    // No card file is put on port 1, so the library answers code 23.
    const QString text = kNoCard + QStringLiteral(":MW-RD-SD:SLE4442:23");
    // The desk always shows the library's message.
    QTest::newRow("desk") << "desk"
                          << "Y" << QStringList{text};
    QTest::newRow("kiosk, not polling") << "kiosk"
                                        << "N" << QStringList{text};
    // A polling kiosk shows no box for an empty reader.
    QTest::newRow("kiosk, polling") << "kiosk"
                                    << "Y" << QStringList{};
    QTest::newRow("item-status kiosk, polling") << "itemStatusKiosk"
                                                << "Y" << QStringList{};
    // Lower-case "n" counts as not "N": only exactly "N" shows the box.
    QTest::newRow("kiosk, flag compares exactly") << "kiosk"
                                                  << "n" << QStringList{};
}

void TestCardReading::kioskLibraryMessage() {
    QFETCH(QString, style);
    QFETCH(QString, polling);
    QFETCH(QStringList, messages);
    station->kiosk.SFZDDK = polling;
    // Preset, so a changed message line would show.
    station->CardMessage = QStringLiteral("earlier");
    CardReading reading(*station, *db, options(styleNamed(style)));
    QString kind;
    QVERIFY(!reading.ReadCardNumber(QStringLiteral("1"), kind));
    QCOMPARE(boxes(), messages);
    // The library's message is never kept for the message line.
    QCOMPARE(station->CardMessage, QStringLiteral("earlier"));
}

void TestCardReading::insuranceWindowClass_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QVariant>("parameter"); // IC_YBYYJKLM, null: no row
    QTest::addColumn<QString>("window");     // the top-level window present
    QTest::addColumn<QString>("running");    // YBJKRunning after the read

    // With no row, the desk looks for the class FNWND360, finds the window and marks the program
    // as running.
    QTest::newRow("desk, no row: default class") << "desk" << QVariant() << "FNWND360"
                                                 << "Y";
    // With no row, the kiosk uses the class "0", which does not match FNWND360.
    QTest::newRow("kiosk, no row: class 0") << "kiosk" << QVariant() << "FNWND360"
                                            << "N";
    // The desk trims " YBWIN " to "YBWIN", which matches.
    QTest::newRow("desk, class trimmed") << "desk" << QVariant(" YBWIN ") << "YBWIN"
                                         << "Y";
    // The kiosk keeps the blanks, so no window matches.
    QTest::newRow("kiosk, class untrimmed") << "kiosk" << QVariant(" YBWIN ") << "YBWIN"
                                            << "N";
}

void TestCardReading::insuranceWindowClass() {
    QFETCH(QString, style);
    QFETCH(QVariant, parameter);
    QFETCH(QString, window);
    QFETCH(QString, running);
    // Bound as a value, with the blanks kept.
    if (!parameter.isNull())
        fx->write(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0) values "
                                 "('IC_YBYYJKLM', :P1)"),
                  {parameter});
    // The only top-level window class present.
    station->fakePlatform()->windowClasses = {window};
    // COMIN "1" makes the read ask for the port back, which checks the window class.
    station->site.ICK.COMIN = QStringLiteral("1");
    putCard(1, QStringLiteral("SLE4442"), QStringLiteral("1123456000000017"),
            QStringLiteral("9123456000000017"));
    CardReading reading(*station, *db, options(styleNamed(style)));
    QString kind;
    // The release request goes nowhere ([YBJK] COMIN "0"), which frees the port.
    QVERIFY(reading.ReadCardNumber(QStringLiteral("1"), kind));
    // "Y" when the class matched a window, "N" otherwise.
    QCOMPARE(station->YBJKRunning, running);
    QCOMPARE(station->site.ICK.COMIN, QStringLiteral("0"));
}

void TestCardReading::cominSettings_data() {
    QTest::addColumn<QString>("autoc");
    QTest::addColumn<QString>("autoo");
    QTest::addColumn<QString>("ybjkComin");
    QTest::addColumn<bool>("windowClassAsked");

    // Neither flag: the window class is read from IC_YBYYJKLM, one statement.
    QTest::newRow("neither: interface asked for its window") << "0"
                                                             << "0"
                                                             << "0" << true;
    // AUTOC "1": no class lookup, and [YBJK] COMIN stays "0".
    QTest::newRow("AUTOC") << "1"
                           << "0"
                           << "0" << false;
    // AUTOO "1": no class lookup, and [YBJK] COMIN becomes "1".
    QTest::newRow("AUTOO") << "0"
                           << "1"
                           << "1" << false;
}

void TestCardReading::cominSettings() {
    QFETCH(QString, autoc);
    QFETCH(QString, autoo);
    QFETCH(QString, ybjkComin);
    QFETCH(bool, windowClassAsked);
    // The port starts as held by the interface program.
    station->site.ICK.COMIN = QStringLiteral("1");
    station->site.ICK.AUTOC = autoc;
    station->site.ICK.AUTOO = autoo;
    putCard(1, QStringLiteral("SLE4442"), QStringLiteral("1123456000000017"),
            QStringLiteral("9123456000000017"));
    QString kind;
    QVERIFY(ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    // Each setting ends with the port freed.
    QCOMPARE(station->site.ICK.COMIN, QStringLiteral("0"));
    QCOMPARE(station->site.YBJK.COMIN, ybjkComin);
    // Counts the statements that name IC_YBYYJKLM.
    QCOMPARE(StatementLog::instance().matching(QStringLiteral("IC_YBYYJKLM")).size(),
             windowClassAsked ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Hostile numbers

void TestCardReading::hostileNumbersAreBound_data() {
    QTest::addColumn<QString>("cardNo"); // from the insurance interface program
    QTest::addColumn<bool>("registered");

    // Registered rows store "YB" + number, quotes included.
    QTest::newRow("quote and condition") << "X' OR '1'='1" << true;
    QTest::newRow("quote and condition, not registered") << "Y' OR '1'='1" << false;
    QTest::newRow("comment") << "A1'--" << false;
    QTest::newRow("blanks inside") << "12 34 56" << true;
    QTest::newRow("lower case") << "mt12ab" << true;
    // Split so the \x1f escape does not take the 'C' as another hex digit.
    QTest::newRow("control characters inside") << "A\x01B\x1f"
                                                  "C"
                                               << true;
    // Also checked by the row count at the end: the register still holds only its rows.
    QTest::newRow("statement separator") << "1'; delete from IC_YHXX00; --" << false;
}

void TestCardReading::hostileNumbersAreBound() {
    QFETCH(QString, cardNo);
    QFETCH(bool, registered);
    // Insurance cards of a "YKT-1" reader come through the interface program, whose numbers
    // are not checked character by character.
    addCard(QStringLiteral("YB0001"), QStringLiteral("YB0001"), QStringLiteral("P1"), 1);
    // YB0001 is always there, so the register holds 1 or 2 rows.
    if (registered)
        addCard(QStringLiteral("YB") + cardNo, QStringLiteral("YB") + cardNo, QStringLiteral("P2"),
                1);
    // A "YKT-1" reader with the YB-FZYB kind, so the number comes from the interface program with
    // the "YB" prefix.
    configureReaders(QStringLiteral("1;"), QStringLiteral("YKT-1;"), QStringLiteral("YB-FZYB;"));
    insuranceProgramRuns();
    InsurancePeer peer;
    QVERIFY(peer.start(
        QStringLiteral(INSURANCE_STANDIN), exchangeDir(),
        {QStringLiteral("--card"), insuranceCard(QStringLiteral("CARDNO=%1\r\n").arg(cardNo))}));

    CardHolder holder;
    // Succeeds exactly when "YB" + number was registered.
    QCOMPARE(ReadValidCard(*station, *db, QStringLiteral("1"), holder), registered);
    if (registered) {
        QCOMPARE(holder.CardNo, QStringLiteral("YB") + cardNo);
        QCOMPARE(holder.PatientId, QStringLiteral("P2"));
    } else {
        QCOMPARE(boxes(), QStringList{QStringLiteral("在数据库中不存在此IC卡,请入库登记！")});
    }
    // Statements of the whole test, reads included.
    const QList<StatementLog::Entry> lookups =
        StatementLog::instance().matching(QStringLiteral("from IC_YHXX00"));
    // Exactly one register lookup.
    QCOMPARE(lookups.size(), 1);
    QVERIFY(!lookups.first().sql.contains(cardNo));
    // The number arrives as the first bound value, with its prefix.
    QCOMPARE(lookups.first().values.first().second.toString(), QStringLiteral("YB") + cardNo);
    // The row count shows no statement changed the register.
    QCOMPARE(fx->read(QStringLiteral("select count(*) from IC_YHXX00")),
             QString::number(registered ? 2 : 1));
}

void TestCardReading::errorDisplayModes_data() {
    QTest::addColumn<QString>("mode");
    // CWXSFS "0" shows a box, "1" writes an error file in the current folder, "2" does neither.
    QTest::newRow("box") << "0";
    QTest::newRow("error log file") << "1";
    QTest::newRow("nothing") << "2";
}

void TestCardReading::errorDisplayModes() {
    QFETCH(QString, mode);
    station->site.ICK.CWXSFS = mode;
    // "12a4" fails at index 2.
    reader->script = [](int, const QString&) { return reading(0, "12a4", "N1"); };
    QString kind;
    QVERIFY(!ReadCardNumber(*station, *db, QStringLiteral("1"), kind));
    const QString text = QStringLiteral("读卡号失败，该卡不是合法卡片！:2");
    QCOMPARE(boxes(), mode == QLatin1String("0") ? QStringList{text} : QStringList{});
    // Error files are named error_*.txt in the current folder, which is the work folder here.
    const QStringList files =
        QDir(work->path()).entryList({QStringLiteral("error_*.txt")}, QDir::Files);
    QCOMPARE(files.size(), mode == QLatin1String("1") ? 1 : 0);
    // The file holds the same text in GBK, ended with CRLF.
    if (!files.isEmpty())
        QCOMPARE(FromGbk(readBytes(work->filePath(files.first()))), text + QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------------------------
// Pieces

void TestCardReading::idNumber15To18_data() {
    QTest::addColumn<QString>("id15");
    QTest::addColumn<QString>("id18");
    // "110105" + "19" + "491231002" gives 17 characters; the check character is written in lower
    // case.
    QTest::newRow("check character x in lower case") << "110105491231002"
                                                     << "11010519491231002x";
    QTest::newRow("check character 0") << "350102800101007"
                                       << "350102198001010070";
    QTest::newRow("check character 8") << "350102800101003"
                                       << "350102198001010038";
    // Only exactly 15 digits convert; anything else gives an empty text.
    QTest::newRow("14 characters") << "35010280010100"
                                   << "";
    QTest::newRow("16 characters") << "3501028001010071"
                                   << "";
    QTest::newRow("a letter") << "35010280010100X"
                              << "";
    QTest::newRow("a blank") << "35010280010100 "
                             << "";
    // Empty input gives empty output.
    QTest::newRow("empty") << ""
                           << "";
}

void TestCardReading::idNumber15To18() {
    QFETCH(QString, id15);
    QFETCH(QString, id18);
    QCOMPARE(IdNumber15To18(id15), id18);
}

void TestCardReading::cardStatusTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // The status text for each value; ShowCardStatus shows the same text as a warning box.
    QTest::newRow("0") << 0 << "此卡为空白卡";
    // Status 1 has a text here, though cardStatus accepts it without a box.
    QTest::newRow("1") << 1 << "此卡为有效卡";
    QTest::newRow("2") << 2 << "此卡为暂停使用卡";
    QTest::newRow("3") << 3 << "此卡为作废卡";
    QTest::newRow("4") << 4 << "此卡为无效卡";
    // Out-of-range values, -1 included, get the help text.
    QTest::newRow("5") << 5 << "请找管理员求助";
    QTest::newRow("-1") << -1 << "请找管理员求助";
}

void TestCardReading::cardStatusTexts() {
    QFETCH(int, status);
    QFETCH(QString, text);
    // Preset to show that the text is overwritten.
    QString filled = QStringLiteral("old");
    CardStatusText(status, filled);
    QCOMPARE(filled, text);
    // One box per call, on a station with no earlier dialogs in this test.
    ShowCardStatus(*station, status);
    QCOMPARE(boxes(), QStringList{text});
    // The box is shown with the warning kind.
    QCOMPARE(station->recordedDialogs()->boxes.first().kind, int(BoxWarning));
}

void TestCardReading::prefixRule_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("mtRule");
    QTest::addColumn<QString>("result");
    // Trailing blanks go; "MT" + "YB" + "123".
    QTest::newRow("MT with trailing blanks") << "MT123  "
                                             << "YB" << true << "MTYB123";
    // The MT rule inserts "YB" whatever the kind's prefix, here "GS", and keeps inner blanks.
    QTest::newRow("MT keeps inner blanks") << "MT1 2"
                                           << "GS" << true << "MTYB1 2";
    // "MT" is compared case-sensitively, so "mt123" just gets the prefix.
    QTest::newRow("lower-case mt is no MT") << "mt123"
                                            << "YB" << true << "YBmt123";
    QTest::newRow("without the rule") << "MT123"
                                      << "YB" << false << "YBMT123";
    // An empty prefix leaves the number unchanged even with the rule on.
    QTest::newRow("empty prefix") << "123"
                                  << "" << true << "123";
}

void TestCardReading::prefixRule() {
    QFETCH(QString, number);
    QFETCH(QString, prefix);
    QFETCH(bool, mtRule);
    QFETCH(QString, result);
    // The same rule the insurance reads apply, tested without a reader.
    QCOMPARE(PrefixedInsuranceNumber(number, prefix, mtRule), result);
}

// Random numbers from the library, of every length and byte, on three kinds and two readers:
// the read never fails other than with its messages, a card it accepts has clean numbers, and
// no number ever becomes part of a statement.
void TestCardReading::fuzzedCardNumbers() {
    // Two readers with three kinds between them, so rounds walk several kinds and readers.
    configureReaders(QStringLiteral("1;2;"), QStringLiteral("MW-RD-SD;MW-RD-SD;"),
                     QStringLiteral("SLE4442,YB-FZYB;YKT,SLE4442;"));
    station->site.ICK.CWXSFS = QStringLiteral("2"); // messages off: this is about the logic
    // The seed goes into every failure message, so a failing round can be replayed.
    const quint32 seed = testSeed("card numbers");
    QRandomGenerator random(seed);

    // 'F' and '0' appear several times, so they are drawn more often than other bytes.
    const QByteArray alphabet = QByteArrayLiteral("0123456789ABCDEFZ@F0F0F0 '\"%;-_abcxyz\t\r\n"
                                                  "\x01\x1f\x7f\x80\xc4\xda\xff");
    const auto randomText = [&]() {
        QByteArray text;
        // Shapes: 0 up to 299 bytes; 1 starts "9D01"; 2 starts with this hospital's code; 3 gets
        // 15 'F' or 15 '0' in front; 4 and 5 are plain; 6 uses only allowed characters.
        const int shape = int(random.bounded(7));
        if (shape == 6) {
            // Only characters a card may hold.
            const QByteArray clean = QByteArrayLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ@");
            // Allowed-only numbers are 1 to 40 characters long, and half of them start with this
            // hospital's code.
            const int length = 1 + int(random.bounded(40));
            if (random.bounded(2))
                text = "1123456"; // this hospital's code
            for (int i = text.size(); i < length; ++i)
                text.append(clean.at(int(random.bounded(clean.size()))));
            return text;
        }
        // The loop adds nothing when the start is already longer than length, so a shape 1 draw of
        // length 2 gives just "9D01".
        const int length = int(random.bounded(shape == 0 ? 300 : 40));
        if (shape == 1)
            text = "9D01";
        else if (shape == 2)
            text = "1123456";
        for (int i = text.size(); i < length; ++i)
            text.append(alphabet.at(int(random.bounded(alphabet.size()))));
        // This prefix comes after the draw, so these numbers are 15 to 54 characters long.
        if (shape == 3)
            text = QByteArray(15, random.bounded(2) ? 'F' : '0') + text;
        return text;
    };
    QList<QByteArray> numbers;
    reader->script = [&](int, const QString&) {
        // Draws 0 to 6 give code 0, 7 gives 23, 8 gives 24 and 9 gives 7.
        const int pick = int(random.bounded(10));
        const int code = pick < 7 ? 0 : (pick == 7 ? 23 : (pick == 8 ? 24 : 7));
        const QByteArray number = randomText();
        CardReader::Reading r =
            reading(code, number, random.bounded(3) == 0 ? number : randomText());
        // Collected for the SQL check at the end of the round.
        numbers << r.number << r.innerNumber;
        return r;
    };
    const QStringList modes{"0", "1", "2", "3"};

    QSet<QString> statements;
    int accepted = 0; // rounds whose card was read and looked up in the register
    for (int i = 0; i < 3000; ++i) {
        StatementLog::instance().clear();
        numbers.clear();
        // Any of modes 0 to 3, and desk or kiosk style.
        const QString mode = modes.at(int(random.bounded(modes.size())));
        CardReading reading(
            *station, *db,
            options(random.bounded(2) ? CardReadingStyle::desk : CardReadingStyle::kiosk));
        CardHolder holder;
        bool read = false;
        // Any exception fails the test with the seed, the round and its text.
        try {
            read = reading.ReadCardHolder(mode, holder);
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QStringLiteral("seed %1, round %2: %3")
                                 .arg(seed)
                                 .arg(i)
                                 .arg(QString::fromUtf8(e.what()))));
        }
        // The register is empty, so no holder can be found.
        QVERIFY(!read); // no card is registered
        // A register lookup means the numbers passed every check.
        if (!StatementLog::instance().matching(QStringLiteral("from IC_YHXX00")).isEmpty())
            ++accepted;
        // Whatever the read left in CardNo holds only digits, capitals and '@'.
        if (!station->CardNo.isEmpty()) {
            for (const QChar c : station->CardNo)
                QVERIFY2(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             c == QLatin1Char('@'),
                         qPrintable(station->CardNo));
        }
        for (const StatementLog::Entry& entry : StatementLog::instance().entries()) {
            statements.insert(entry.sql);
            // Checks only numbers of eight bytes or more, since shorter ones such as "1" may occur
            // in ordinary statement text.
            for (const QByteArray& number : numbers) {
                if (number.size() >= 8)
                    QVERIFY2(!entry.sql.contains(QString::fromLatin1(number)),
                             qPrintable(entry.sql));
            }
        }
    }
    // Printed so a run that barely reaches the register is visible.
    qInfo("%d of 3000 cards read and looked up", accepted);
    QVERIFY(accepted > 0);
    // A fixed set of statement texts, whatever the numbers were: clock, version, kind lookups
    // for the modes, hospital and register lookups.
    QVERIFY2(statements.size() <= 10, qPrintable(QStringList(statements.values()).join("\n")));
}

// Builds main() with a non-GUI application object to run every slot of the fixture.
QTEST_GUILESS_MAIN(TestCardReading)
#include "tst_card_reading.moc"
