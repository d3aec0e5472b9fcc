/*
 * Tests the station's card exchange with the insurance interface programs, in which the station
 * writes a request file into a program's exchange folder and pauses until a reply file appears
 * there. Site builds a station wired to two temporary folders and can launch copies of the
 * INSURANCE_STANDIN program under unique names through InsurancePeer. Its sleeper hook shortens
 * each recorded pause and then lets both peers finish any request they took. ScriptedProgram
 * instead installs a fake process list and answers from inside the sleeper hook, counting pauses,
 * so the timing cases take no real time. The other slots call detection, the reply parsing
 * helpers, the error paths and fuzzed replies directly.
 */
#include "cards/insurance_exchange.h"
#include "core/station_error.h"
#include "insurance_peer.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

// The insurance-card file exchange with real files. The replies to each kind of request come
// from the live stand-in of the interface program (site/insurance): the station's pauses are
// recorded at their nominal length, really last a tenth of it, and wait for the stand-in to
// answer a request it has taken, so a busy machine cannot end the wait early. The station's
// waiting itself (late, stale, missing and half-written replies) is played by a program inside
// the test that takes the request and puts its reply in place at a given pause: no real time.
class TestInsuranceExchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Detection: by process list against the configured EXE names, by window class, and the name
    // matching both rely on.
    void detectionOfRunningPrograms_data();
    void detectionOfRunningPrograms();
    void detectionUnderDefaultNames();
    void detectionByWindowClass_data();
    void detectionByWindowClass();
    void processNames_data();
    void processNames();

    // Whole exchanges: request files, which programs get them, the waiting, and how replies are
    // read, with live peers or pause-driven programs.
    void requestKinds_data();
    void requestKinds();
    void releaseGoesWhereCominSays_data();
    void releaseGoesWhereCominSays();
    void staleRepliesRemoved();
    void standInSettingsFile();
    void noProgramRunning_data();
    void noProgramRunning();
    void lateReplyInsideTheWait();
    void noReplyAtAll_data();
    void noReplyAtAll();
    void waitEnds_data();
    void waitEnds();
    void replyLines_data();
    void replyLines();
    void halfWrittenReply();
    void misconfiguredFolders();

    // The reply parsing helpers on their own, then random replies through the whole exchange.
    void keyValueLines_data();
    void keyValueLines();
    void replyFileSplitting_data();
    void replyFileSplitting();
    void fuzzedReplies();
};

namespace {

// Box text expected when a read request got no reply within the wait (noReplyAtAll).
const QString kRetry = QStringLiteral("医保读卡失败,请重试");
// Prefix of the box text for a reply that did not succeed; the offending reply line follows it in
// the box.
const QString kFailed = QStringLiteral("医保读卡失败,");
// Prefix used instead when the CPU data on the reply line has an invalid third or fourth character
// or is too short to hold them.
const QString kBadType = QStringLiteral("医保读卡失败,非法卡类型！");

// The counter is shared by all calls, so two calls with the same stem still differ, and the
// process id keeps parallel test runs apart: stem YB in process 4321 gives YB4321_1.EXE, then
// YB4321_2.EXE.
QString uniqueExeName(const char* stem) {
    static int counter = 0;
    return QStringLiteral("%1%2_%3.EXE")
        .arg(QLatin1String(stem))
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// Every line, the last one included, ends in CR LF, and the text is encoded as GBK: {"a","b"}
// gives the bytes a\r\nb\r\n.
QByteArray crlf(const QStringList& lines) {
    return ToGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Collects the texts of all recorded message boxes in order; a box of any kind other than a
// warning adds a marker entry right after its text, so comparing with a list of plain texts also
// checks the box kind.
QStringList boxTexts(const TestStation& station) {
    QStringList texts;
    for (const auto& box : station.recordedDialogs()->boxes) {
        texts << box.text;
        if (box.kind != BoxWarning)
            texts << QStringLiteral("(not a warning box)");
    }
    return texts;
}

// A station wired to two exchange folders, with the real process list, and the stand-in ready
// to be started as the [YBJK] and [TLJK] programs under names no other process has.
class Site {
public:
    Site() {
        // Only the two exchange folders are created here; the kept folders are named for the
        // peers' --keep option, where each taken request is stored, the first as request-0001.txt.
        ybDir = tmp.filePath(QStringLiteral("yb"));
        tlDir = tmp.filePath(QStringLiteral("tl"));
        ybKept = tmp.filePath(QStringLiteral("yb-kept"));
        tlKept = tmp.filePath(QStringLiteral("tl-kept"));
        for (const QString& dir : {ybDir, tlDir})
            QDir().mkpath(dir);
        ybExe = uniqueExeName("YB");
        tlExe = uniqueExeName("TL");
        // The real process list, so detection finds the peer processes by their executable names.
        station.platform = CreateSystemPlatform();
        // Only the file-name part of EXE counts, and its letter case does not.
        station.site.YBJK = {ybDir, QStringLiteral("C:\\医保接口\\") + ybExe.toLower(),
                             QStringLiteral("0")};
        // The TLJK path uses forward slashes and the exact name, unlike the YBJK backslash path
        // with its lower-cased name.
        station.site.TLJK = {tlDir, QStringLiteral("D:/mt/") + tlExe, QStringLiteral("0")};
        // At every station pause a tenth of the nominal length really passes (600 becomes 60 ms),
        // then each peer may settle a request it took from its folder, with a limit of 10000; the
        // sleeper still records the nominal length.
        sleeper().onSleep = [this](int ms) {
            QThread::msleep(static_cast<unsigned long>(ms / 10));
            yb.settle(ybFile(InsuranceRequestFileName()), 10000);
            tl.settle(tlFile(InsuranceRequestFileName()), 10000);
        };
    }

    // For a program played from the pauses (ScriptedProgram): the station finds it running
    // under its name without a process.
    void pretendRunning() {
        // Replaces the real platform, so live peer processes no longer count; both names are
        // listed, so detection marks YBJK and TLJK running, although ScriptedProgram serves only
        // the YBJK folder.
        auto platform = std::make_unique<FakePlatform>();
        platform->processes = {ybExe, tlExe};
        station.platform = std::move(platform);
    }

    RecordingSleeper& sleeper() { return *station.recordedSleeper(); }

    // The --keep folder comes first, then the scenario options such as --card or --reply; false
    // when the copy or the start fails.
    bool startYb(const QStringList& scenario = {}) {
        return start(yb, ybExe, ybDir, QStringList{QStringLiteral("--keep"), ybKept} + scenario);
    }
    bool startTl(const QStringList& scenario = {}) {
        return start(tl, tlExe, tlDir, QStringList{QStringLiteral("--keep"), tlKept} + scenario);
    }

    // A card on the reader, for the stand-in's --card option.
    QString cardFile(const QString& text) {
        // Numbered names keep several cards and canned replies of one site apart; card text is
        // stored in GBK.
        const QString path = tmp.filePath(QStringLiteral("card%1.txt").arg(++files));
        writeGbk(path, text);
        return path;
    }
    // The exact bytes for the peer's --reply option, so malformed replies are served unchanged.
    QString replyFile(const QByteArray& bytes) {
        const QString path = tmp.filePath(QStringLiteral("canned%1.txt").arg(++files));
        writeBytes(path, bytes);
        return path;
    }

    // An empty window class, which detection replaces with the default class (see
    // detectionByWindowClass), checked besides the process list.
    bool detect() { return DetectInsuranceInterface(station, QString()); }

    QString ybFile(const QString& name) const { return InsuranceExchangePath(ybDir, name); }
    QString tlFile(const QString& name) const { return InsuranceExchangePath(tlDir, name); }

    // Declared first among the data members, so it is destroyed last, after the station and peers
    // that use files inside it.
    QTemporaryDir tmp;
    QString ybDir, tlDir, ybKept, tlKept, ybExe, tlExe;
    TestStation station;
    InsurancePeer yb, tl;

private:
    // Copies INSURANCE_STANDIN into the temporary folder under the unique EXE name, so the process
    // list shows it under that name; a copy that already exists is reused when the same name is
    // started again.
    bool start(InsurancePeer& peer, const QString& exe, const QString& dir,
               const QStringList& args) {
        const QString copy = tmp.filePath(exe);
        if (!QFile::exists(copy) && !QFile::copy(QStringLiteral(INSURANCE_STANDIN), copy))
            return false;
        return peer.start(copy, dir, args);
    }

    // Counter shared by cardFile and replyFile.
    int files = 0;
};

// The [YBJK] interface program played from the station's pauses: at the first pause that finds
// a request in its folder it takes it away (keeping its bytes); `answerAfter` pauses later it
// puts its reply in place, whole under a temporary name and renamed as the real programs do,
// or only its first half under the final name (a program that died while writing). A negative
// `answerAfter` never answers and leaves the request alone.
class ScriptedProgram {
public:
    // Takes over the site's platform and sleeper hook, replacing Site's timed hook, so it must be
    // built before detect() and must outlive every pause, since the hook holds this pointer.
    ScriptedProgram(Site& site, QByteArray reply, int answerAfter, bool halfWritten = false)
        : m_dir(site.ybDir), m_reply(std::move(reply)), m_answerAfter(answerAfter),
          m_halfWritten(halfWritten) {
        site.pretendRunning();
        site.sleeper().onSleep = [this](int) { pause(); };
    }

    QList<QByteArray> requests; // the requests taken, in order

private:
    // Runs once per recorded pause. A request is taken only while none is pending (m_answerAt
    // below 0), so a second request waits in the folder until the first is answered. With
    // answerAfter 3, the request found at pause 1 sets m_answerAt to 4 and the reply appears
    // during pause 4.
    void pause() {
        ++m_pauses;
        const QString request = InsuranceExchangePath(m_dir, InsuranceRequestFileName());
        if (m_answerAfter >= 0 && m_answerAt < 0 && QFile::exists(request)) {
            requests.append(readBytes(request));
            QFile::remove(request);
            m_answerAt = m_pauses + m_answerAfter;
        }
        // With answerAfter 0 this is reached in the same pause that took the request; m_answerAt
        // returns to -1 so the next request can be taken.
        if (m_answerAt >= 0 && m_pauses >= m_answerAt) {
            m_answerAt = -1;
            // A release is answered as the programs answer it, whatever the scenario.
            const QByteArray bytes =
                requests.last().startsWith("[control]")
                    ? crlf({"[control]", "reply=TRUE", "success=TRUE", "message=端口已释放"})
                    : m_reply;
            // The reply always goes into the YBJK folder, whichever request it answers.
            const QString reply = InsuranceExchangePath(m_dir, InsuranceReplyFileName());
            // Half-written: the first half of the bytes goes straight under the final name, so the
            // station can read a file that ends in the middle of a line.
            if (m_halfWritten) {
                QVERIFY(writeBytes(reply, bytes.left(bytes.size() / 2)));
            } else {
                // Whole: written under .part and then renamed, so the final name never shows a
                // partial file.
                QVERIFY(writeBytes(reply + QStringLiteral(".part"), bytes));
                QVERIFY(QFile::rename(reply + QStringLiteral(".part"), reply));
            }
        }
    }

    QString m_dir;
    QByteArray m_reply;
    int m_answerAfter;
    bool m_halfWritten;
    // Pauses seen so far; the first pause makes it 1.
    int m_pauses = 0;
    // Pause number at which the pending reply is due; -1 while no request is pending.
    int m_answerAt = -1;
};

// The pauses recorded when no reply ever comes: the 600 first pause, then 100 pauses of 200, 20600
// in all, followed by the pauses each request kind takes after the wait has run out; {200} for a
// release gives 102 entries.
QList<int> noReplyPauses(std::initializer_list<int> loadPauses) {
    QList<int> pauses{600};
    for (int i = 0; i < 100; ++i)
        pauses << 200;
    for (int pause : loadPauses)
        pauses << pause;
    return pauses;
}

} // namespace

void TestInsuranceExchange::detectionOfRunningPrograms_data() {
    QTest::addColumn<bool>("ybRuns");
    QTest::addColumn<bool>("tlRuns");
    QTest::newRow("none") << false << false;
    QTest::newRow("YBJK only") << true << false;
    QTest::newRow("TLJK only") << false << true;
    QTest::newRow("both") << true << true;
}

// Both flags start as Y, so the rows also show detection writing N for a program that is not
// running rather than leaving the flag alone; the result is true when at least one program runs.
void TestInsuranceExchange::detectionOfRunningPrograms() {
    QFETCH(bool, ybRuns);
    QFETCH(bool, tlRuns);
    Site site;
    if (ybRuns)
        QVERIFY(site.startYb());
    if (tlRuns)
        QVERIFY(site.startTl());
    site.station.YBJKRunning = QStringLiteral("Y");
    site.station.TLJKRunning = QStringLiteral("Y");

    QCOMPARE(site.detect(), ybRuns || tlRuns);
    QCOMPARE(site.station.YBJKRunning, QString(ybRuns ? "Y" : "N"));
    QCOMPARE(site.station.TLJKRunning, QString(tlRuns ? "Y" : "N"));

    // A program that ended is no longer found.
    site.yb.stop();
    site.tl.stop();
    QVERIFY(!site.detect());
}

void TestInsuranceExchange::detectionUnderDefaultNames() {
    // The stand-in as built, under the default EXE names of both sections.
    QTemporaryDir dir;
    TestStation station;
    station.platform = CreateSystemPlatform();
    // The default-named copies lie in the folder of INSURANCE_STANDIN; both peers share one
    // exchange folder that this test never uses.
    const QString folder = QFileInfo(QStringLiteral(INSURANCE_STANDIN)).absolutePath();
    InsurancePeer yb, tl;
    QVERIFY(yb.start(folder + QStringLiteral("/YYSFJK.EXE"), dir.path(), {}));
    QVERIFY(tl.start(folder + QStringLiteral("/MTYYJK.EXE"), dir.path(), {}));
    // The window class 0 is not replaced by the default class (see detectionByWindowClass), so
    // both flags rest on the process list.
    QVERIFY(DetectInsuranceInterface(station, QStringLiteral("0")));
    QCOMPARE(station.YBJKRunning, QStringLiteral("Y"));
    QCOMPARE(station.TLJKRunning, QStringLiteral("Y"));
}

// Columns: the configured class, the class of the one window present, and the expected YBJK flag;
// an empty or blank class means the default FNWND360, but the text 0 does not.
void TestInsuranceExchange::detectionByWindowClass_data() {
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("windowPresent");
    QTest::addColumn<QString>("ybRunning");
    QTest::newRow("configured class present") << "YBJK_MAIN"
                                              << "YBJK_MAIN"
                                              << "Y";
    QTest::newRow("blank class: the default class") << "  "
                                                    << "FNWND360"
                                                    << "Y";
    QTest::newRow("empty class: the default class") << ""
                                                    << "FNWND360"
                                                    << "Y";
    QTest::newRow("configured class absent") << "YBJK_MAIN"
                                             << "FNWND360"
                                             << "N";
    QTest::newRow("missing parameter row text 0") << "0"
                                                  << "FNWND360"
                                                  << "N";
}

// A fake platform with no processes and one window: a window match only ever sets YBJK, and TLJK
// stays N in every row.
void TestInsuranceExchange::detectionByWindowClass() {
    QFETCH(QString, windowClass);
    QFETCH(QString, windowPresent);
    QFETCH(QString, ybRunning);
    TestStation station;
    station.fakePlatform()->windowClasses << windowPresent;
    QCOMPARE(DetectInsuranceInterface(station, windowClass), ybRunning == QLatin1String("Y"));
    QCOMPARE(station.YBJKRunning, ybRunning);
    QCOMPARE(station.TLJKRunning, QStringLiteral("N"));
}

// The rows show the rules: letter case is ignored, a process entry matches on its whole text or on
// its file-name part after / or \, a partial name never matches, and an empty name or an empty
// list finds nothing.
void TestInsuranceExchange::processNames_data() {
    QTest::addColumn<QStringList>("processes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("running");
    QTest::newRow("bare name") << QStringList{"explorer.exe", "YYSFJK.EXE"} << "YYSFJK.EXE" << true;
    QTest::newRow("letter case ignored") << QStringList{"yysfjk.exe"} << "YYSFJK.EXE" << true;
    QTest::newRow("full Windows path")
        << QStringList{"C:\\Program Files\\YB\\YYSFJK.EXE"} << "yysfjk.exe" << true;
    QTest::newRow("full Linux path") << QStringList{"/opt/yb/YYSFJK.EXE"} << "YYSFJK.EXE" << true;
    QTest::newRow("whole text") << QStringList{"/opt/yb/YYSFJK.EXE"} << "/OPT/yb/YYSFJK.EXE"
                                << true;
    QTest::newRow("name is only a prefix") << QStringList{"YYSFJK.EXE"} << "YYSFJK" << false;
    QTest::newRow("name is only a suffix") << QStringList{"XYYSFJK.EXE"} << "YYSFJK.EXE" << false;
    QTest::newRow("no processes (walk failed)") << QStringList{} << "YYSFJK.EXE" << false;
    QTest::newRow("empty name") << QStringList{"", "x"} << "" << false;
}

void TestInsuranceExchange::processNames() {
    QFETCH(QStringList, processes);
    QFETCH(QString, name);
    TestStation station;
    station.fakePlatform()->processes = processes;
    QTEST(IsProcessRunning(station, name), "running");
}

// Columns: request kind, the card on the peer's reader (empty means no --card option), the result,
// the two numbers returned, ICK COMIN afterwards, the exact request file the peer received and the
// expected boxes.
void TestInsuranceExchange::requestKinds_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("comin");
    QTest::addColumn<QByteArray>("requestFile");
    QTest::addColumn<QStringList>("boxes");

    // One card text serves several rows: request 2 returns its CARDNO, request 3 its ID0000 first
    // and its CARDNO second.
    const QString card = QStringLiteral("CARDNO=A00012345\nID0000=350102198001011234\n");
    // A release sets ICK COMIN to 0 and returns no numbers; its request file spells Request with a
    // capital R, unlike the read requests.
    QTest::newRow("0 release") << "0" << card << true << ""
                               << ""
                               << "0" << QByteArray("[control]\r\nRequest=true\r\n")
                               << QStringList();
    // Request 1 reads CPUDATA: 861A… gives the 20 characters after the sixth, padded with four
    // zeros to 24 (see the request 1 rows of replyLines).
    QTest::newRow("1 CPU card") << "1"
                                << "CPUDATA=861A0012345678901234567890FFFF\n"
                                << true << "123456789012345678900000"
                                << ""
                                << "1" << QByteArray("[reset]\r\nrequest=true\r\n")
                                << QStringList();
    QTest::newRow("2 insurance card")
        << "2" << card << true << "A00012345"
        << ""
        << "1" << QByteArray("[mzghsk]\r\nrequest=true\r\n") << QStringList();
    QTest::newRow("3 registration card")
        << "3" << card << true << "350102198001011234"
        << "A00012345"
        << "1" << QByteArray("[mzghsk]\r\nrequest=true\r\n") << QStringList();
    // A card lacking what the request needs is a failure: the box shows the failure prefix and the
    // peer's message line, and both numbers come back empty.
    QTest::newRow("1 card without CPU data") << "1" << card << false << ""
                                             << ""
                                             << "1" << QByteArray("[reset]\r\nrequest=true\r\n")
                                             << QStringList{kFailed + "message=不是医保CPU卡"};
    QTest::newRow("2 no card on the reader") << "2"
                                             << "" << false << ""
                                             << ""
                                             << "1" << QByteArray("[mzghsk]\r\nrequest=true\r\n")
                                             << QStringList{kFailed + "message=读卡器上没有卡"};
    QTest::newRow("3 card declared invalid") << "3"
                                             << "CARDNO=A1\nVALID=N\n"
                                             << false << "valid0=FALSE"
                                             << ""
                                             << "1" << QByteArray("[mzghsk]\r\nrequest=true\r\n")
                                             << QStringList{kFailed + "valid0=FALSE"};
}

void TestInsuranceExchange::requestKinds() {
    QFETCH(QString, request);
    QFETCH(QString, card);
    QFETCH(QByteArray, requestFile);
    Site site;
    // Both COMIN values are 1, so a release really goes to YBJK; only a release drops ICK COMIN to
    // 0.
    site.station.site.ICK.COMIN = QStringLiteral("1");
    site.station.site.YBJK.COMIN = QStringLiteral("1");
    QStringList scenario;
    if (!card.isEmpty())
        scenario << QStringLiteral("--card") << site.cardFile(card);
    QVERIFY(site.startYb(scenario));
    QVERIFY(site.detect());
    // OLD values show that every row overwrites both numbers, with empty text on failure.
    site.station.CardNo = QStringLiteral("OLD");
    site.station.CardInnerNo = QStringLiteral("OLD");

    // Card reading hands over the shared numbers.
    const bool result =
        InsuranceCardRequest(site.station, request, site.station.CardNo, site.station.CardInnerNo);

    // The numbers are checked through the station fields that were passed by reference.
    QTEST(result, "result");
    QTEST(site.station.CardNo, "first");
    QTEST(site.station.CardInnerNo, "second");
    QTEST(site.station.site.ICK.COMIN, "comin");
    QTEST(boxTexts(site.station), "boxes");
    // The program got exactly the request file, took it away and answered.
    QCOMPARE(readBytes(QDir(site.ybKept).filePath(QStringLiteral("request-0001.txt"))),
             requestFile);
    // The request file is gone from the folder: the peer removed it when it took it.
    QVERIFY(!QFile::exists(site.ybFile(InsuranceRequestFileName())));
    // The first pause is 600 in every row.
    QCOMPARE(site.sleeper().pauses.value(0), 600);
}

// A release goes to each program whose COMIN is 1, and to none when both are 0; a read request
// goes only to YBJK, even with YBJK COMIN 0 and TLJK COMIN 1.
void TestInsuranceExchange::releaseGoesWhereCominSays_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("ybComin");
    QTest::addColumn<QString>("tlComin");
    QTest::addColumn<bool>("toYb");
    QTest::addColumn<bool>("toTl");
    QTest::newRow("release, both COMIN 1") << "0"
                                           << "1"
                                           << "1" << true << true;
    QTest::newRow("release, TLJK only") << "0"
                                        << "0"
                                        << "1" << false << true;
    QTest::newRow("release, YBJK only") << "0"
                                        << "1"
                                        << "0" << true << false;
    QTest::newRow("release, neither") << "0"
                                      << "0"
                                      << "0" << false << false;
    QTest::newRow("read request goes to YBJK whatever COMIN") << "2"
                                                              << "0"
                                                              << "1" << true << false;
}

void TestInsuranceExchange::releaseGoesWhereCominSays() {
    QFETCH(QString, request);
    QFETCH(QString, ybComin);
    QFETCH(QString, tlComin);
    QFETCH(bool, toYb);
    QFETCH(bool, toTl);
    Site site;
    // Both peers hold the same card, so whichever answers a read, the first number is 77.
    const QString card = site.cardFile(QStringLiteral("CARDNO=77\n"));
    QVERIFY(site.startYb({QStringLiteral("--card"), card}));
    QVERIFY(site.startTl({QStringLiteral("--card"), card}));
    QVERIFY(site.detect());
    site.station.site.ICK.COMIN = QStringLiteral("1");
    site.station.site.YBJK.COMIN = ybComin;
    site.station.site.TLJK.COMIN = tlComin;
    QString first, second;

    // Every row returns true, including a release sent to no program.
    QVERIFY(InsuranceCardRequest(site.station, request, first, second));

    // Each peer keeps the requests it takes, so the presence of its kept file tells which program
    // was asked.
    QCOMPARE(QFile::exists(QDir(site.ybKept).filePath(QStringLiteral("request-0001.txt"))), toYb);
    QCOMPARE(QFile::exists(QDir(site.tlKept).filePath(QStringLiteral("request-0001.txt"))), toTl);
    if (request == QLatin1String("0"))
        QCOMPARE(site.station.site.ICK.COMIN, QStringLiteral("0"));
    else
        QCOMPARE(first, QStringLiteral("77"));
    // No file written: no wait at all.
    QCOMPARE(site.sleeper().pauses.isEmpty(), !toYb && !toTl);
}

void TestInsuranceExchange::staleRepliesRemoved() {
    Site site;
    // The program takes the request at once and answers a few pauses later: an old reply still
    // lying there would be read as the answer.
    ScriptedProgram program(
        site, crlf({"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=NEW", "id0000="}), 3);
    QVERIFY(site.detect());
    const QByteArray stale = crlf({"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=OLD"});
    // Old replies lie in both folders before the request; the YBJK one must be gone before the
    // wait starts, else the first pause would end the wait with cardno OLD.
    QVERIFY(writeBytes(site.ybFile(InsuranceReplyFileName()), stale));
    QVERIFY(writeBytes(site.tlFile(InsuranceReplyFileName()), stale));
    QString first, second;

    QVERIFY(InsuranceCardRequest(site.station, QStringLiteral("2"), first, second));
    QCOMPARE(first, QStringLiteral("NEW"));
    // A read request leaves the [TLJK] folder alone, and the old reply there did not end the
    // wait for the [YBJK] program's answer.
    QCOMPARE(readBytes(site.tlFile(InsuranceReplyFileName())), stale);
    QVERIFY(site.sleeper().pauses.size() > 1);
    QVERIFY(!site.sleeper().pauses.contains(400));
    // Taken at pause 1 (600), due at pause 4: three pauses of 200 follow. A 400 would be one of
    // the pauses taken after a full wait (noReplyAtAll).
    QCOMPARE(site.sleeper().pauses, (QList<int>{600, 200, 200, 200}));
    QCOMPARE(program.requests, QList<QByteArray>{"[mzghsk]\r\nrequest=true\r\n"});

    // The release removes the [TLJK] program's old reply too.
    site.station.site.YBJK.COMIN = QStringLiteral("1");
    // TLJK COMIN is 0, so no release goes to TLJK, yet its old reply is deleted all the same.
    site.station.site.TLJK.COMIN = QStringLiteral("0");
    QVERIFY(InsuranceCardRequest(site.station, QStringLiteral("0"), first, second));
    QVERIFY(!QFile::exists(site.tlFile(InsuranceReplyFileName())));
}

void TestInsuranceExchange::standInSettingsFile() {
    // The stand-in reads its scenario from the settings file beside it, named after its
    // executable, when the command line gives none.
    Site site;
    const QString program = site.tmp.filePath(site.ybExe);
    QVERIFY(QFile::copy(QStringLiteral(INSURANCE_STANDIN), program));
    const QString card =
        site.cardFile(QStringLiteral("CARDNO=FROMINI\nID0000=350102198001011234\n"));
    // Named after the copy, so YB4321_1.EXE reads YB4321_1.INI beside it; it holds the exchange
    // folder and the card file, in GBK with CR LF line ends.
    QVERIFY(writeGbk(site.tmp.filePath(QFileInfo(program).completeBaseName() + ".INI"),
                     QStringLiteral("[JK]\r\nDIR=%1\r\nCARD=%2\r\nDELAY=100\r\nPOLL=10\r\n")
                         .arg(site.ybDir, card)));
    // No folder and no options, so everything the peer needs comes from the settings file.
    QVERIFY(site.yb.start(program, QString(), {}));
    QVERIFY(site.detect());
    QString first, second;
    // Request 3: the ID number comes first, the card number second.
    QVERIFY(InsuranceCardRequest(site.station, QStringLiteral("3"), first, second));
    QCOMPARE(first, QStringLiteral("350102198001011234"));
    QCOMPARE(second, QStringLiteral("FROMINI"));
}

void TestInsuranceExchange::noProgramRunning_data() {
    QTest::addColumn<QString>("request");
    QTest::newRow("0") << "0";
    QTest::newRow("1") << "1";
    QTest::newRow("2") << "2";
    QTest::newRow("3") << "3";
}

void TestInsuranceExchange::noProgramRunning() {
    QFETCH(QString, request);
    Site site;
    site.station.site.ICK.COMIN = QStringLiteral("1");
    site.station.site.YBJK.COMIN = QStringLiteral("1");
    site.station.site.TLJK.COMIN = QStringLiteral("1");
    // Nothing runs under the site's names, so detection fails.
    QVERIFY(!site.detect());
    QString first = QStringLiteral("x"), second = QStringLiteral("y");

    // With no program running every request kind returns true without writing a file or pausing,
    // empties both numbers and sets ICK COMIN to 0.
    QVERIFY(InsuranceCardRequest(site.station, request, first, second));

    QCOMPARE(first, QString());
    QCOMPARE(second, QString());
    QCOMPARE(site.station.site.ICK.COMIN, QStringLiteral("0"));
    QVERIFY(QDir(site.ybDir).isEmpty());
    QVERIFY(QDir(site.tlDir).isEmpty());
    QVERIFY(site.sleeper().pauses.isEmpty());
    QVERIFY(site.station.recordedDialogs()->boxes.isEmpty());
}

void TestInsuranceExchange::lateReplyInsideTheWait() {
    Site site;
    // The reply comes 40 pauses after the request was taken: 8.6 s of the station's 20.6 s wait.
    ScriptedProgram program(
        site, crlf({"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=LATE", "id0000="}), 40);
    QVERIFY(site.detect());
    QString first, second;

    // Trace: the request is taken at pause 1 (600) and is due at pause 41, so 40 pauses of 200
    // follow: 600 + 8000 = 8600.
    QVERIFY(InsuranceCardRequest(site.station, QStringLiteral("2"), first, second));

    QCOMPARE(first, QStringLiteral("LATE"));
    const QList<int>& pauses = site.sleeper().pauses;
    QCOMPARE(pauses.first(), 600);
    // Loose bounds first for a readable failure message, then the exact count.
    QVERIFY2(pauses.size() > 10 && pauses.size() < 101,
             qPrintable(QStringLiteral("%1 pauses").arg(pauses.size())));
    QCOMPARE(pauses.count(200), pauses.size() - 1);
    QCOMPARE(pauses.size(), 41);
    QVERIFY(site.station.recordedDialogs()->boxes.isEmpty());
}

void TestInsuranceExchange::noReplyAtAll_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QList<int>>("pauses");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("comin");
    QTest::addColumn<bool>("requestLeft");
    // A release without a reply still returns true: the port is taken as free, the request file is
    // removed and ICK COMIN becomes 0. Read requests return false with the retry box and leave
    // their request file in the folder.
    QTest::newRow("0 release: port taken as free, request removed")
        << "0" << noReplyPauses({200}) << true << QStringList() << "0" << false;
    QTest::newRow("1 CPU card") << "1" << noReplyPauses({300}) << false << QStringList{kRetry}
                                << "1" << true;
    QTest::newRow("2 insurance card")
        << "2" << noReplyPauses({400, 800}) << false << QStringList{kRetry} << "1" << true;
    QTest::newRow("3 registration card")
        << "3" << noReplyPauses({400, 800}) << false << QStringList{kRetry} << "1" << true;
}

void TestInsuranceExchange::noReplyAtAll() {
    QFETCH(QString, request);
    Site site;
    site.station.site.ICK.COMIN = QStringLiteral("1");
    site.station.site.YBJK.COMIN = QStringLiteral("1");
    // answerAfter -1: the request is never taken from the folder.
    ScriptedProgram program(site, QByteArray(), -1); // never answers
    QVERIFY(site.detect());
    QString first, second;

    QTEST(InsuranceCardRequest(site.station, request, first, second), "result");

    QTEST(site.sleeper().pauses, "pauses");
    // The 20 s wait goes through the sleeper, pause by pause.
    QVERIFY(site.sleeper().total() >= 20600);
    QTEST(boxTexts(site.station), "boxes");
    QTEST(site.station.site.ICK.COMIN, "comin");
    QTEST(QFile::exists(site.ybFile(InsuranceRequestFileName())), "requestLeft");
}

void TestInsuranceExchange::waitEnds_data() {
    // Folder contents: "reply", "request", "both" or "" for each program.
    QTest::addColumn<QString>("yb");
    QTest::addColumn<QString>("tl");
    QTest::addColumn<bool>("ybDirSet");
    // Bit 1 asks YBJK, bit 2 TLJK.
    QTest::addColumn<int>("asked"); // 0: WaitForInsuranceReply; 1 YBJK, 2 TLJK, 3 both asked
    // 1 when the first pause finds the answer, 101 (600 plus 100 of 200) when the whole wait runs.
    QTest::addColumn<int>("pauses");
    // The rows show that a folder still holding a request does not count as answered even with a
    // reply there, an unset folder is skipped, a program not asked is ignored, and with both asked
    // both must answer.
    QTest::newRow("any folder: YBJK answered") << "reply"
                                               << "" << true << 0 << 1;
    QTest::newRow("any folder: TLJK answered") << "request"
                                               << "reply" << true << 0 << 1;
    QTest::newRow("any folder: request still there") << "both"
                                                     << "both" << true << 0 << 101;
    QTest::newRow("any folder: folder not set is ignored") << "reply"
                                                           << "" << false << 0 << 101;
    QTest::newRow("asked YBJK: other program's reply ignored") << "request"
                                                               << "reply" << true << 1 << 101;
    QTest::newRow("asked YBJK: answered") << "reply"
                                          << "reply" << true << 1 << 1;
    QTest::newRow("asked both: one answered") << "reply"
                                              << "both" << true << 3 << 101;
    QTest::newRow("asked both: both answered") << "reply"
                                               << "reply" << true << 3 << 1;
    QTest::newRow("asked TLJK: answered") << "request"
                                          << "reply" << true << 2 << 1;
}

void TestInsuranceExchange::waitEnds() {
    QFETCH(QString, yb);
    QFETCH(QString, tl);
    QFETCH(bool, ybDirSet);
    QFETCH(int, asked);
    QTemporaryDir tmp;
    TestStation station;
    station.site.YBJK.DIR = tmp.filePath(QStringLiteral("yb"));
    station.site.TLJK.DIR = tmp.filePath(QStringLiteral("tl"));
    // Creates the folder and puts a reply, a request or both into it.
    const auto place = [](const QString& dir, const QString& what) {
        QDir().mkpath(dir);
        if (what == QLatin1String("reply") || what == QLatin1String("both"))
            QVERIFY(writeBytes(InsuranceExchangePath(dir, InsuranceReplyFileName()), "r"));
        if (what == QLatin1String("request") || what == QLatin1String("both"))
            QVERIFY(writeBytes(InsuranceExchangePath(dir, InsuranceRequestFileName()), "q"));
    };
    place(station.site.YBJK.DIR, yb);
    place(station.site.TLJK.DIR, tl);
    // The files are placed first and DIR cleared afterwards, so the YBJK reply exists on disk
    // while its folder is not configured.
    if (!ybDirSet)
        station.site.YBJK.DIR.clear();

    // asked & 1 and asked & 2 turn the column into the two flags; 3 sets both.
    const bool done = asked == 0 ? WaitForInsuranceReply(station)
                                 : WaitForInsuranceAnswers(station, asked & 1, asked & 2);
    // Every row expects true, even after the full wait, so only the pause count tells an answer
    // from a wait that ran out.
    QVERIFY(done);
    const QList<int>& pauses = station.recordedSleeper()->pauses;
    QTEST(int(pauses.size()), "pauses");
    QCOMPARE(pauses.first(), 600);
}

void TestInsuranceExchange::replyLines_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("outcome"); // "true", "false" or "raised"
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("cardNo"); // shared CardNo afterwards ("-" when passed as first)
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("comin");

    const QString head = QStringLiteral("[mzghsk]");
    const auto ok = [&](const QString& line4, const QString& line5 = QString()) {
        QStringList lines{head, "reply=TRUE", "success=TRUE", line4};
        if (!line5.isNull())
            lines << line5;
        return crlf(lines);
    };
    // Seventeen digits for the ID lines of the request 3 rows.
    const QString id17 = QStringLiteral("12345678901234567");

    // Request 2.
    QTest::newRow("2 blanks around the equals sign") << "2" << ok("  cardno =  A123  ") << "true"
                                                     << "A123"
                                                     << ""
                                                     << "-" << QStringList() << "1";
    QTest::newRow("2 value cut to 30")
        << "2" << ok("cardno=" + QString(40, 'x')) << "true" << QString(30, 'x') << ""
        << "-" << QStringList() << "1";
    QTest::newRow("2 Chinese value in GBK") << "2" << ok("cardno=闽A123") << "true"
                                            << "闽A123"
                                            << ""
                                            << "-" << QStringList() << "1";
    QTest::newRow("2 success in lower case")
        << "2" << crlf({head, "reply=TRUE", "success=true", "message=读卡错误"}) << "false"
        << ""
        << ""
        << "-" << QStringList{kFailed + "message=读卡错误"} << "1";
    QTest::newRow("2 reply not TRUE")
        << "2" << crlf({head, "reply=FALSE", "success=TRUE", "cardno=1"}) << "false"
        << ""
        << ""
        << "-" << QStringList{kFailed + "cardno=1"} << "1";
    QTest::newRow("2 key in other case") << "2" << ok("CardNo=1") << "false"
                                         << ""
                                         << ""
                                         << "-" << QStringList{kFailed + "CardNo=1"} << "1";
    QTest::newRow("2 no equals sign") << "2" << ok("cardno") << "false"
                                      << ""
                                      << ""
                                      << "-" << QStringList{kFailed + "cardno"} << "1";
    // Bare LF breaks work too, and the first line is not checked: x passes.
    QTest::newRow("2 LF line ends")
        << "2" << QByteArray("x\nreply=TRUE\nsuccess=TRUE\ncardno=9") << "true"
        << "9"
        << ""
        << "-" << QStringList() << "1";
    // The reply line in the box is cut to 200 characters: message= (8) plus 192 of the e's.
    QTest::newRow("2 long line cut in the box")
        << "2" << crlf({head, "reply=TRUE", "success=FALSE", "message=" + QString(1000, 'e')})
        << "false"
        << ""
        << ""
        << "-" << QStringList{kFailed + "message=" + QString(192, 'e')} << "1";
    // Replies too short for the request, files that do not decode as lines and a head without line
    // breaks raise StationError instead of returning false.
    QTest::newRow("2 three lines, failure needs line 4")
        << "2" << crlf({head, "reply=TRUE", "success=FALSE"}) << "raised"
        << ""
        << ""
        << "-" << QStringList() << "1";
    QTest::newRow("2 two lines") << "2" << crlf({head, "reply=TRUE"}) << "raised"
                                 << ""
                                 << ""
                                 << "-" << QStringList() << "1";
    QTest::newRow("2 empty file") << "2" << QByteArray() << "raised"
                                  << ""
                                  << ""
                                  << "-" << QStringList() << "1";
    // A UTF-16 little-endian file with its byte order mark.
    QTest::newRow("2 UTF-16 file") << "2"
                                   << QByteArray("\xff\xfe"
                                                 "a\0\r\0\n\0b\0",
                                                 10)
                                   << "raised"
                                   << ""
                                   << ""
                                   << "-" << QStringList() << "1";
    QTest::newRow("2 first 64 KiB hold one line")
        << "2" << QByteArray(100000, 'z') + "\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=1\r\n"
        << "raised"
        << ""
        << ""
        << "-" << QStringList() << "1";

    // Request 3: the shared CardNo is kept apart from the first number to see line 4 land there.
    QTest::newRow("3 letter then 17 digits: first 15 of them")
        << "3" << ok("cardno=YB77", "id0000=X" + id17) << "true" << id17.left(15) << "YB77"
        << "cardno=YB77" << QStringList() << "1";
    QTest::newRow("3 18-character id kept")
        << "3" << ok("cardno=YB77", "id0000=35010219800101123x") << "true"
        << "35010219800101123x"
        << "YB77"
        << "cardno=YB77" << QStringList() << "1";
    QTest::newRow("3 16 digits cut to 15")
        << "3" << ok("cardno=YB77", "id0000=1234567890123456") << "true"
        << "123456789012345"
        << "YB77"
        << "cardno=YB77" << QStringList() << "1";
    QTest::newRow("3 wrong key on line 5")
        << "3" << ok("cardno=YB77", "sfzh=350102198001011234") << "false"
        << ""
        << ""
        << "cardno=YB77" << QStringList{kFailed + "sfzh=350102198001011234"} << "1";
    QTest::newRow("3 card declared invalid")
        << "3" << crlf({head, "reply=TRUE", "success=FALSE", "valid0=FALSE"}) << "false"
        << ""
        << ""
        << "valid0=FALSE" << QStringList{kFailed + "valid0=FALSE"} << "1";
    QTest::newRow("3 wrong key on line 4 keeps its value as second number")
        << "3" << ok("kh=YB77", "id0000=1") << "false"
        << ""
        << "YB77"
        << "kh=YB77" << QStringList{kFailed + "kh=YB77"} << "1";
    QTest::newRow("3 line 5 missing") << "3" << ok("cardno=YB77") << "raised"
                                      << ""
                                      << "YB77"
                                      << "cardno=YB77" << QStringList() << "1";

    // Request 1: CPU-card data.
    QTest::newRow("1 third 1, fourth A: 20 after the sixth, four zeros")
        << "1" << ok("data=861A0012345678901234567890FFFF") << "true"
        << "123456789012345678900000"
        << ""
        << "-" << QStringList() << "1";
    QTest::newRow("1 third 0, fourth 7: 14 after the fourth")
        << "1" << ok("d=9907ABCDEFGHIJKLMN") << "true"
        << "ABCDEFGHIJKLMN0000000000"
        << ""
        << "-" << QStringList() << "1";
    QTest::newRow("1 third 7, fourth f: 30 after the tenth")
        << "1" << ok("d=XX7f012345" + QString(30, '8') + "99") << "true" << QString(30, '8') << ""
        << "-" << QStringList() << "1";
    // The number is trimmed before the zeros are added: 12 digits become 18 characters.
    QTest::newRow("1 number blanks trimmed before padding")
        << "1" << ok("d=XX09 123456789012 ") << "true"
        << "123456789012000000"
        << ""
        << "-" << QStringList() << "1";
    // Data too short for its number gives an empty number and still succeeds.
    QTest::newRow("1 data shorter than the number") << "1" << ok("d=XX3F1234") << "true"
                                                    << ""
                                                    << ""
                                                    << "-" << QStringList() << "1";
    // A third character 8, a fourth character 6 and data of three characters all get the
    // invalid-type box.
    QTest::newRow("1 third character 8") << "1" << ok("d=XX8A1234") << "false"
                                         << ""
                                         << ""
                                         << "-" << QStringList{kBadType + "d=XX8A1234"} << "1";
    QTest::newRow("1 fourth character 6") << "1" << ok("d=XX1612") << "false"
                                          << ""
                                          << ""
                                          << "-" << QStringList{kBadType + "d=XX1612"} << "1";
    QTest::newRow("1 data of three characters") << "1" << ok("d=XX1") << "false"
                                                << ""
                                                << ""
                                                << "-" << QStringList{kBadType + "d=XX1"} << "1";
    QTest::newRow("1 no success") << "1" << crlf({head, "reply=TRUE", "success=FALSE", "m=无卡"})
                                  << "false"
                                  << ""
                                  << ""
                                  << "-" << QStringList{kFailed + "m=无卡"} << "1";
    // success=TRUE without a data line raises.
    QTest::newRow("1 success without data line")
        << "1" << crlf({head, "reply=TRUE", "success=TRUE"}) << "raised"
        << ""
        << ""
        << "-" << QStringList() << "1";

    // Request 0 (to YBJK with COMIN 1).
    QTest::newRow("0 released") << "0" << crlf({"[control]", "reply=TRUE", "success=TRUE"})
                                << "true"
                                << ""
                                << ""
                                << "-" << QStringList() << "0";
    QTest::newRow("0 refused") << "0" << crlf({"[control]", "reply=TRUE", "success=FALSE"})
                               << "false"
                               << ""
                               << ""
                               << "-" << QStringList() << "1";
    QTest::newRow("0 two lines") << "0" << crlf({"[control]", "reply=TRUE"}) << "raised"
                                 << ""
                                 << ""
                                 << "-" << QStringList() << "1";
}

void TestInsuranceExchange::replyLines() {
    QFETCH(QString, request);
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    QFETCH(QString, cardNo);
    Site site;
    site.station.site.ICK.COMIN = QStringLiteral("1");
    site.station.site.YBJK.COMIN = QStringLiteral("1");
    // The peer answers every request with the canned bytes, unchanged.
    QVERIFY(site.startYb({QStringLiteral("--reply"), site.replyFile(reply)}));
    QVERIFY(site.detect());
    site.station.CardNo = QStringLiteral("OLD");
    QString first = QStringLiteral("OLD");
    QString second = QStringLiteral("OLD");
    // Rows with cardNo "-" pass the shared CardNo as first number, as card reading does; the
    // others pass a number of their own, to see what lands in CardNo itself.
    const bool shared = cardNo == QLatin1String("-");
    // firstNumber refers either to the station's CardNo or to the local first.
    QString& firstNumber = shared ? site.station.CardNo : first;

    QString result;
    try {
        result = InsuranceCardRequest(site.station, request, firstNumber, second)
                     ? QStringLiteral("true")
                     : QStringLiteral("false");
    } catch (const StationError& error) {
        result = QStringLiteral("raised");
        // A raised error must name the path of the reply file.
        QVERIFY2(error.message().contains(site.ybFile(InsuranceReplyFileName())),
                 qPrintable(error.message()));
    }

    QCOMPARE(result, outcome);
    QTEST(boxTexts(site.station), "boxes");
    // The numbers are compared only when the request returned; the raised rows fill the columns
    // without them being checked.
    if (outcome != QLatin1String("raised")) {
        QTEST(firstNumber, "first");
        QTEST(second, "second");
    }
    if (!shared)
        QTEST(site.station.CardNo, "cardNo");
    QTEST(site.station.site.ICK.COMIN, "comin");
}

void TestInsuranceExchange::halfWrittenReply() {
    // A program that died half-way through its reply: the reply ends inside line 4.
    Site site;
    ScriptedProgram program(site,
                            crlf({"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=123456",
                                  "id0000=350102198001011234"}),
                            1, true);
    QVERIFY(site.detect());
    QString first, second;
    QVERIFY(!InsuranceCardRequest(site.station, QStringLiteral("2"), first, second));
    QCOMPARE(boxTexts(site.station), QStringList{kFailed + "car"});
    QCOMPARE(first, QString());
}

void TestInsuranceExchange::misconfiguredFolders() {
    // An exchange folder that is not set: nothing is written anywhere (the request would land
    // in the root of the drive), and the reason reaches the caller.
    TestStation station;
    station.YBJKRunning = QStringLiteral("Y");
    station.site.YBJK.DIR.clear();
    // The root may already hold a request file, so only a change counts.
    const bool rootHadRequest = QFile::exists(QStringLiteral("/Request.txt"));
    QString first, second;
    try {
        InsuranceCardRequest(station, QStringLiteral("2"), first, second);
        QFAIL("no error for an exchange folder that is not set");
    } catch (const StationError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("[YBJK] DIR")),
                 qPrintable(error.message()));
    }
    QCOMPARE(QFile::exists(QStringLiteral("/Request.txt")), rootHadRequest);
    // The error comes before any pause.
    QVERIFY(station.recordedSleeper()->pauses.isEmpty());

    // A folder that does not exist: the request file cannot be written.
    QTemporaryDir tmp;
    // A folder inside the temporary folder that is never created.
    station.site.YBJK.DIR = tmp.filePath(QStringLiteral("missing"));
    try {
        InsuranceCardRequest(station, QStringLiteral("1"), first, second);
        QFAIL("no error for an unwritable request file");
    } catch (const StationError& error) {
        QVERIFY2(error.message().contains(station.site.YBJK.DIR), qPrintable(error.message()));
    }
    QVERIFY(station.recordedSleeper()->pauses.isEmpty());

    // An unknown request is a programming error, not an exchange.
    QVERIFY_THROWS_EXCEPTION(StationError,
                             InsuranceCardRequest(station, QStringLiteral("4"), first, second));
}

// Columns: the line, the maximum value length, whether the value is trimmed, and the expected key
// and value.
void TestInsuranceExchange::keyValueLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<bool>("trimValue");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "cardno=123" << 30 << true << "cardno"
                           << "123";
    // Tabs and a trailing CR count as blanks.
    QTest::newRow("blanks and tabs") << "\t cardno\t= 123 \r" << 30 << true << "cardno"
                                     << "123";
    // Only the first equals sign splits; later ones stay in the value.
    QTest::newRow("first equals sign") << "a=b=c" << 30 << true << "a"
                                       << "b=c";
    QTest::newRow("no equals sign: whole line") << "  abc  " << 30 << true << ""
                                                << "abc";
    // Cut first, then trimmed: 29 v's, two blanks and w are cut to 30 (29 v's and a blank), and
    // trimming leaves the 29 v's.
    QTest::newRow("value cut, then trimmed")
        << "k=" + QString(29, 'v') + "  w" << 30 << true << "k" << QString(29, 'v');
    // Untrimmed with maximum 50: the leading blank stays and 49 d's fill the rest.
    QTest::newRow("CPU data untrimmed, 50") << "k= " + QString(60, 'd') << 50 << false << "k"
                                            << " " + QString(49, 'd');
    QTest::newRow("ideographic space is not a blank")
        << QStringLiteral("k=\u3000v\u3000") << 30 << true << "k"
        << QStringLiteral("\u3000v\u3000");
    QTest::newRow("empty") << "" << 30 << true << ""
                           << "";
}

void TestInsuranceExchange::keyValueLines() {
    QFETCH(QString, line);
    QFETCH(int, maxValue);
    QFETCH(bool, trimValue);
    const ReplyField field = SplitReplyLine(line, maxValue, trimValue);
    QTEST(field.key, "key");
    QTEST(field.value, "value");
}

// A break is CR LF, LF or CR alone; LF then CR is two breaks with an empty line between; empty
// lines are kept, a final break adds no line, and the bytes decode as GBK.
void TestInsuranceExchange::replyFileSplitting_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("no final break") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("LF and CR") << QByteArray("a\nb\rc") << QStringList{"a", "b", "c"};
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nc\r\n") << QStringList{"", "", "c"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("GBK") << ToGbk(QStringLiteral("卡号=闽A1\r\n")) << QStringList{"卡号=闽A1"};
}

void TestInsuranceExchange::replyFileSplitting() {
    QFETCH(QByteArray, bytes);
    QTEST(ReplyLines(bytes), "lines");
}

void TestInsuranceExchange::fuzzedReplies() {
    // Thousands of random and mutated replies through the whole exchange (a fake program list,
    // the reply put in place when the station starts waiting). Every outcome must be an answer
    // or a StationError; numbers and messages stay within their limits.
    QTemporaryDir tmp;
    TestStation station;
    station.site.YBJK.DIR = tmp.filePath(QStringLiteral("yb"));
    station.site.TLJK.DIR = tmp.filePath(QStringLiteral("tl"));
    QDir().mkpath(station.site.YBJK.DIR);
    QDir().mkpath(station.site.TLJK.DIR);
    // Process names under the default EXE names, so detection finds both programs with no process
    // running.
    station.fakePlatform()->processes << QStringLiteral("YYSFJK.EXE")
                                      << QStringLiteral("MTYYJK.EXE");

    // Seeds: a valid reply for each request kind, a failure reply, and a GBK reply whose ID line
    // is empty.
    const QList<QByteArray> seeds{
        crlf({"[control]", "reply=TRUE", "success=TRUE"}),
        crlf({"[reset]", "reply=TRUE", "success=TRUE", "cpudata=861A12345678901234567890FFFF"}),
        crlf(
            {"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=A0001", "id0000=X1234567890123456"}),
        crlf({"[mzghsk]", "reply=TRUE", "success=FALSE", "valid0=FALSE"}),
        ToGbk(QStringLiteral("[mzghsk]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=闽卡\r\nid0000=")),
    };
    // Seeded generator, so a failing run can be repeated with the same seed.
    QRandomGenerator random(testSeed("reply files", 20240531));
    const auto randomBytes = [&](int size) {
        QByteArray bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random.bounded(256));
        return bytes;
    };
    // Applies one to six random edits to a copy of the seed; positions run from 0 to the current
    // size, so inserts can also append.
    const auto mutate = [&](QByteArray bytes) {
        const int edits = 1 + random.bounded(6);
        for (int i = 0; i < edits; ++i) {
            const int at = random.bounded(int(bytes.size()) + 1);
            switch (random.bounded(7)) {
            case 0: // change a byte
                if (at < bytes.size())
                    bytes[at] = static_cast<char>(random.bounded(256));
                break;
            case 1: // insert line breaks, NULs, high bytes
                bytes.insert(at, QByteArray(1, "\r\n\0=\x80\xff "[random.bounded(7)]));
                break;
            case 2: // cut the rest
                bytes.truncate(at);
                break;
            case 3: // remove a stretch
                bytes.remove(at, random.bounded(8));
                break;
            case 4: // repeat a stretch
                bytes.insert(at, bytes.mid(at, random.bounded(40)));
                break;
            case 5: // a long line
                bytes.insert(at, QByteArray(random.bounded(2) ? 80 : 70000, 'x'));
                break;
            default: // random bytes
                bytes.insert(at, randomBytes(random.bounded(20)));
                break;
            }
        }
        return bytes;
    };

    QByteArray reply;
    // Acts only on the 600 first pause: puts the reply into both folders and takes the requests
    // away, like programs answering at once; every later pause leaves the folders alone.
    station.recordedSleeper()->onSleep = [&](int ms) {
        if (ms != 600)
            return;
        writeBytes(InsuranceExchangePath(station.site.YBJK.DIR, InsuranceReplyFileName()), reply);
        writeBytes(InsuranceExchangePath(station.site.TLJK.DIR, InsuranceReplyFileName()), reply);
        QFile::remove(InsuranceExchangePath(station.site.YBJK.DIR, InsuranceRequestFileName()));
        QFile::remove(InsuranceExchangePath(station.site.TLJK.DIR, InsuranceRequestFileName()));
    };

    const QStringList requests{"0", "1", "2", "3"};
    int answered = 0, raised = 0;
    for (int round = 0; round < 4000; ++round) {
        reply = random.bounded(5) == 0 ? randomBytes(random.bounded(300))
                                       : mutate(seeds[random.bounded(int(seeds.size()))]);
        const QString request = requests[round % requests.size()];
        station.site.ICK.COMIN = QStringLiteral("1");
        station.site.YBJK.COMIN = QStringLiteral("1");
        // TLJK COMIN is 1 in rounds 0 to 3 and 0 in rounds 4 to 7, and so on, so each of the four
        // request kinds meets both settings.
        station.site.TLJK.COMIN = round % 8 < 4 ? QStringLiteral("1") : QStringLiteral("0");
        // Detection runs again each round; boxes and pauses are cleared so the checks see only
        // this round.
        QVERIFY(DetectInsuranceInterface(station, QString()));
        station.recordedDialogs()->boxes.clear();
        station.recordedSleeper()->pauses.clear();
        try {
            // Passes the station's own numbers, as card reading does, so their values carry over
            // between rounds.
            InsuranceCardRequest(station, request, station.CardNo, station.CardInnerNo);
            ++answered;
        } catch (const StationError&) {
            ++raised;
        } catch (...) {
            // Only StationError counts as a handled outcome; any other exception fails the test.
            QFAIL(qPrintable(QStringLiteral("unexpected exception in round %1").arg(round)));
        }
        // Request 3 can put a whole reply line into CardNo, so only that kind is bounded by
        // MaxInsuranceReplyBytes alone; for the other kinds CardNo stays within 50.
        QVERIFY2(station.CardNo.size() <= MaxInsuranceReplyBytes, qPrintable(request));
        if (request != QLatin1String("3"))
            QVERIFY(station.CardNo.size() <= 50);
        QVERIFY(station.CardInnerNo.size() <= 30);
        for (const auto& box : station.recordedDialogs()->boxes)
            QVERIFY(box.text.size() <= 30 + MaxReplyLineInMessage);
    }
    // Both outcomes must occur often, so the random replies reach past the parsing errors.
    QVERIFY(answered > 1000);
    QVERIFY(raised > 100);

    // The helpers on raw random input.
    for (int round = 0; round < 3000; ++round) {
        const QByteArray bytes = random.bounded(3) == 0 ? randomBytes(random.bounded(2000))
                                                        : mutate(seeds[random.bounded(5)]);
        const QStringList lines = ReplyLines(bytes);
        for (const QString& line : lines) {
            QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
            // With its default arguments SplitReplyLine caps the value at 30.
            const ReplyField field = SplitReplyLine(line);
            QVERIFY(field.value.size() <= 30);
            QString number;
            if (CpuCardNumber(line, number))
                QVERIFY(number.size() <= 50);
            QVERIFY(RegistrationIdNumber(field.value).size() <= 29);
        }
    }

    // A reply file far larger than any reply: only its head is read.
    const QString huge = tmp.filePath(QStringLiteral("huge.txt"));
    // 3 MiB of A with no line break.
    QVERIFY(writeBytes(huge, QByteArray(3 * 1024 * 1024, 'A')));
    QStringList lines;
    QVERIFY(LoadInsuranceReply(huge, lines));
    QCOMPARE(lines.size(), 1);
    // The single line is exactly MaxInsuranceReplyBytes long: reading stops at the head.
    QCOMPARE(qint64(lines[0].size()), MaxInsuranceReplyBytes);
    // A folder of that name is no reply.
    QVERIFY(!LoadInsuranceReply(tmp.path(), lines));
    // lines still held the huge file's line, so this also shows that a failed load empties the
    // list.
    QVERIFY(lines.isEmpty());
}

// Qt Test main with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestInsuranceExchange)
#include "tst_insurance_exchange.moc"
