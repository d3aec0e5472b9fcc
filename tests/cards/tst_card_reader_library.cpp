/*
 * Exercises CardReaderLibrary against the test library at ICK_DLL_PATH, and against two libraries
 * that break the same interface. The ICK_DLL_PATH library answers ICK_DKH from card files named
 * COM<port>.txt, kept in the card folder that its ICK_DLL.ini settings name. initTestCase copies
 * the library into a temporary program folder and loads it once for every test. init then runs
 * before each test, removing the cards folder and rewriting the settings, so each test starts with
 * no card on any port, CardFolder=cards and Version=3. The demo card tool at LIS_DEMO_CARD_PATH
 * runs against the same folder and must agree with the library.
 */
#include "cards/card_reader_library.h"
#include "core/station_error.h"
#include "test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The binding against the real stand-in library (and against two test libraries that
// misbehave at the same interface).
class TestCardReaderLibrary : public QObject {
    Q_OBJECT

private:
    // Shared by every test, as is the loaded library in m_library.
    QTemporaryDir m_program; // program folder with the stand-in library and its settings
    CardReaderLibrary m_library;

    // Matches CardFolder=cards as init writes it.
    QString cardFile(int port) const {
        return m_program.filePath(QStringLiteral("cards/COM%1.txt").arg(port));
    }
    void putCardFile(int port, const QByteArray& bytes) {
        QVERIFY(writeBytes(cardFile(port), bytes));
    }
    void writeSettings(const QByteArray& bytes) {
        QVERIFY(writeBytes(m_program.filePath(QStringLiteral("ICK_DLL.ini")), bytes));
    }
    // A fresh program folder holding a copy of `library` under the station's file name.
    static bool installLibrary(const QTemporaryDir& folder, const QString& library) {
        // QFile::copy does not overwrite an existing file, so each call needs a folder that does
        // not yet hold the library.
        return QFile::copy(library, folder.filePath(CardReaderLibrary::fileName()));
    }
    // Standard output and errors come back together; on a timeout, exitCode is left as the caller
    // set it.
    QString runTool(const QStringList& arguments, int& exitCode) {
        QProcess tool;
        tool.start(QStringLiteral(LIS_DEMO_CARD_PATH),
                   QStringList{QStringLiteral("--dir"), m_program.path()} + arguments);
        if (!tool.waitForFinished(30000))
            return QStringLiteral("tool did not finish");
        exitCode = tool.exitCode();
        return QString::fromLocal8Bit(tool.readAllStandardOutput() + tool.readAllStandardError());
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void readsCardFiles_data();
    void readsCardFiles();
    void garbageCardFileGivesDefinedCode_data();
    void garbageCardFileGivesDefinedCode();
    void numbersStayValidPerPort();
    void errorStrings();
    void version_data();
    void version();
    void demoCardTool();
    void loadFailuresNameTheFileOrFunction();
    void unloadedLibraryRaises();
    void survivesMisbehavingLibrary();
};

void TestCardReaderLibrary::initTestCase() {
    QVERIFY(m_program.isValid());
    QVERIFY(installLibrary(m_program, QStringLiteral(ICK_DLL_PATH)));
    m_library.load(m_program.path());
    QVERIFY(m_library.isLoaded());
    // The library reports its path with native separators.
    QCOMPARE(m_library.filePath(),
             QDir::toNativeSeparators(m_program.filePath(CardReaderLibrary::fileName())));
}

void TestCardReaderLibrary::init() {
    // Removes every card file left by earlier tests.
    QDir(m_program.filePath(QStringLiteral("cards"))).removeRecursively();
    // CRLF line endings here; version_data writes LF, so both endings get read.
    writeSettings("[ICK_DLL]\r\nCardFolder=cards\r\nVersion=3\r\n");
}

void TestCardReaderLibrary::readsCardFiles_data() {
    QTest::addColumn<QByteArray>("file"); // card file on port 2; empty: no card
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("inner");

    // A read that yields no numbers leaves the binding's texts at ZeroTextLength zeros, so the
    // failure rows expect those.
    const QByteArray zeros(CardReaderLibrary::ZeroTextLength, '0');
    const QByteArray sle = "KIND=SLE4442\r\nNUMBER=1123456000000017\r\nINNER=9123456000000017\r\n";
    QTest::newRow("card of the asked kind")
        << sle << 2 << "SLE4442" << 0 << QByteArray("1123456000000017")
        << QByteArray("9123456000000017");
    // Kinds compare exactly: a trailing blank gives 24, whereas the card-kind table would ignore
    // it.
    QTest::newRow("card of another kind") << sle << 2 << "YB-FZYB" << 24 << zeros << zeros;
    QTest::newRow("kind compares exactly") << sle << 2 << "SLE4442 " << 24 << zeros << zeros;
    // 23 means there is no card file for that port; the card lies on port 2, not port 1.
    QTest::newRow("no card on that port") << sle << 1 << "SLE4442" << 23 << zeros << zeros;
    QTest::newRow("no card at all") << QByteArray() << 2 << "SLE4442" << 23 << zeros << zeros;
    // Ports 256 and 0 both answer 1.
    QTest::newRow("port out of range") << sle << 256 << "SLE4442" << 1 << zeros << zeros;
    QTest::newRow("port zero") << sle << 0 << "SLE4442" << 1 << zeros << zeros;
    // A CODE other than 0 is answered as given, and the file's numbers are not handed out.
    QTest::newRow("custom failure code")
        << QByteArray("KIND=YB-CPUK\nNUMBER=1\nINNER=2\nCODE=5\nMESSAGE=x\n") << 2 << "YB-CPUK" << 5
        << zeros << zeros;
    QTest::newRow("custom code of 23 and above")
        << QByteArray("KIND=YB-CPUK\nCODE=40\n") << 2 << "YB-CPUK" << 40 << zeros << zeros;
    // With CODE and no KIND, any asked kind gets that code.
    QTest::newRow("code without kind answers every kind")
        << QByteArray("CODE=7\n") << 2 << "ANY" << 7 << zeros << zeros;
    // CODE=0 with no NUMBER or INNER succeeds, while the pointers still point at the zeros handed
    // in.
    QTest::newRow("0 without numbers leaves the pointers alone")
        << QByteArray("KIND=SLE4442\nCODE=0\n") << 2 << "SLE4442" << 0 << zeros << zeros;
    // Comment lines and the blanks around a key are skipped, and the key ignores case, but values
    // keep their blanks and bytes unchanged.
    QTest::newRow("values kept byte for byte")
        << QByteArray("# demo card\r\n kind =YB-FZYB\r\nNUMBER= mt12@ \r\nINNER=\xc4\xda\r\n") << 2
        << "YB-FZYB" << 0 << QByteArray(" mt12@ ") << QByteArray("\xc4\xda");
    // 255 bytes is the longest number read; the garbage cases show 256 being refused as too long.
    QTest::newRow("255-byte number") << ("KIND=K\nNUMBER=" + QByteArray(255, '7') + "\nINNER=1\n")
                                     << 2 << "K" << 0 << QByteArray(255, '7') << QByteArray("1");
}

void TestCardReaderLibrary::readsCardFiles() {
    QFETCH(QByteArray, file);
    QFETCH(int, port);
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, inner);
    // An empty file column writes nothing, so after init's wipe the port has no card.
    if (!file.isEmpty())
        putCardFile(2, file);
    const CardReader::Reading reading = m_library.readCard(port, QStringLiteral("MW-RD-SD"), kind);
    QCOMPARE(int(reading.code), code);
    QCOMPARE(reading.number, number);
    QCOMPARE(reading.innerNumber, inner);
}

void TestCardReaderLibrary::garbageCardFileGivesDefinedCode_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    // Each case expects code 9 and a zeroed number, plus a message that names COM3.txt and
    // contains the reason fragment.
    QTest::newRow("binary junk") << QByteArray("\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe", 10)
                                 << "NUL byte";
    QTest::newRow("empty file") << QByteArray() << "neither KIND nor CODE";
    QTest::newRow("only comments") << QByteArray("# nothing\n") << "neither KIND nor CODE";
    QTest::newRow("line without equals") << QByteArray("KIND=SLE4442\nhello\n") << "line 2";
    QTest::newRow("unknown key") << QByteArray("KIND=SLE4442\nNUMBR=1\n") << "unknown key";
    QTest::newRow("repeated key") << QByteArray("KIND=A\nKIND=B\n") << "repeated key KIND";
    QTest::newRow("code not a number") << QByteArray("KIND=SLE4442\nCODE=abc\n") << "CODE";
    QTest::newRow("code above 255") << QByteArray("KIND=SLE4442\nCODE=256\n") << "CODE";
    QTest::newRow("negative code") << QByteArray("KIND=SLE4442\nCODE=-1\n") << "CODE";
    QTest::newRow("control character") << QByteArray("KIND=SLE\x01\n") << "control";
    QTest::newRow("number too long")
        << ("KIND=K\nNUMBER=" + QByteArray(256, '1') + "\n") << "too long";
    // The file holds only a comment, but its 5000 bytes make it too large.
    QTest::newRow("file too large") << ("KIND=K\n#" + QByteArray(5000, 'x') + "\n") << "too large";
}

void TestCardReaderLibrary::garbageCardFileGivesDefinedCode() {
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    putCardFile(3, file);
    // Unlike readsCardFiles, an empty column still writes a file here, so the empty case reaches
    // the parser.
    QVERIFY(QFileInfo::exists(cardFile(3)));
    const CardReader::Reading reading =
        m_library.readCard(3, QStringLiteral("MW-RD-SD"), QStringLiteral("K"));
    QCOMPARE(int(reading.code), 9);
    QCOMPARE(reading.number, QByteArray(CardReaderLibrary::ZeroTextLength, '0'));
    // errorString takes no port; it is asked right after the failed read on port 3, whose file the
    // message names.
    const QString message =
        m_library.errorString(9, QStringLiteral("MW-RD-SD"), QStringLiteral("K"));
    QVERIFY2(message.startsWith(QStringLiteral("卡文件格式错误")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("COM3.txt")), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestCardReaderLibrary::numbersStayValidPerPort() {
    putCardFile(1, "KIND=SLE4442\nNUMBER=111\nINNER=112\n");
    putCardFile(2, "KIND=SLE4442\nNUMBER=221\nINNER=222\n");
    // The library hands out its own texts; a read on another port must not overwrite them.
    QByteArray zeros(CardReaderLibrary::ZeroTextLength, '0');
    // Both pairs start pointing into one zero buffer. Had the library written into that buffer,
    // the first pair would read the second port's numbers, 221 and 222, instead of 111 and 112.
    char* number1 = zeros.data();
    char* inner1 = zeros.data();
    // ICK_DKH is called directly, with the first argument set to "1", as the library requires.
    QLibrary raw(m_library.filePath());
    QVERIFY(raw.load());
    auto dkh = reinterpret_cast<ICK_DKH_Function>(raw.resolve("ICK_DKH"));
    QVERIFY(dkh);
    QCOMPARE(int(dkh("1", 1, "MW-RD-SD", "SLE4442", &number1, &inner1)), 0);
    char* number2 = zeros.data();
    char* inner2 = zeros.data();
    QCOMPARE(int(dkh("1", 2, "MW-RD-SD", "SLE4442", &number2, &inner2)), 0);
    QCOMPARE(QByteArray(number1), QByteArray("111"));
    QCOMPARE(QByteArray(inner1), QByteArray("112"));
    QCOMPARE(QByteArray(number2), QByteArray("221"));
    QCOMPARE(QByteArray(inner2), QByteArray("222"));
    // A null first argument or a first argument other than "1" is refused, not a crash.
    QCOMPARE(int(dkh(nullptr, 1, "MW-RD-SD", "SLE4442", &number1, &inner1)), 2);
    QCOMPARE(int(dkh("2", 1, "MW-RD-SD", "SLE4442", &number1, &inner1)), 2);
    // A null number pointer is refused with the same code, 2.
    QCOMPARE(int(dkh("1", 1, "MW-RD-SD", "SLE4442", nullptr, &inner1)), 2);
}

void TestCardReaderLibrary::errorStrings() {
    const QString model = QStringLiteral("MW-RD-SD");
    const QString kind = QStringLiteral("SLE4442");
    // Built-in texts cover 23, 24 and 1, with a fallback for any unknown code such as 77.
    QCOMPARE(m_library.errorString(23, model, kind), QStringLiteral("读卡器上无卡"));
    QCOMPARE(m_library.errorString(24, model, kind), QStringLiteral("卡类型不符"));
    QCOMPARE(m_library.errorString(1, model, kind), QStringLiteral("打开串口失败"));
    QCOMPARE(m_library.errorString(77, model, kind), QStringLiteral("未知错误"));

    // The settings file may name its own texts (GBK).
    writeSettings(ToGbk(QStringLiteral("[ICK_DLL]\nVersion=3\n[Messages]\n23=请插卡\n")));
    QCOMPARE(m_library.errorString(23, model, kind), QStringLiteral("请插卡"));

    // A card file's message goes with its code after a read on that port.
    putCardFile(4, ToGbk(QStringLiteral("KIND=SLE4442\nCODE=5\nMESSAGE=卡片已损坏\n")));
    QCOMPARE(int(m_library.readCard(4, model, kind).code), 5);
    QCOMPARE(m_library.errorString(5, model, kind), QStringLiteral("卡片已损坏"));
    // The card file's message for 5 leaves the settings' text for 23 in place.
    QCOMPARE(m_library.errorString(23, model, kind), QStringLiteral("请插卡"));
}

void TestCardReaderLibrary::version_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("version");
    // Section and key ignore case, and the blanks around = are dropped; a missing key or a missing
    // file gives 1, and a value that is not a number gives 0.
    QTest::newRow("from the settings") << QByteArray("[ICK_DLL]\nVersion=42\n") << 42;
    QTest::newRow("section and key ignore case") << QByteArray("[ick_dll]\nversion = 6\n") << 6;
    QTest::newRow("no version key") << QByteArray("[ICK_DLL]\nCardFolder=cards\n") << 1;
    QTest::newRow("no settings file") << QByteArray() << 1;
    QTest::newRow("version not a number") << QByteArray("[ICK_DLL]\nVersion=abc\n") << 0;
}

void TestCardReaderLibrary::version() {
    QFETCH(QByteArray, settings);
    QFETCH(int, version);
    if (settings.isEmpty())
        QVERIFY(QFile::remove(m_program.filePath(QStringLiteral("ICK_DLL.ini"))));
    else
        writeSettings(settings);
    QCOMPARE(m_library.version(), version);
}

void TestCardReaderLibrary::demoCardTool() {
    const QString model = QStringLiteral("MW-RD-SD");
    // A card folder elsewhere, named in the settings: the tool and the library agree on it.
    QTemporaryDir elsewhere;
    // An absolute CardFolder outside the program folder; the next init writes cards again.
    writeSettings("[ICK_DLL]\nCardFolder=" + elsewhere.path().toUtf8() + "\nVersion=3\n");
    int exitCode = -1;
    // put takes a port, kind, number and inner number, then optionally a code and a message.
    QString output = runTool({"put", "2", "YB-FZYB", "YB0001", "YB0002"}, exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY(QFileInfo::exists(elsewhere.filePath(QStringLiteral("COM2.txt"))));
    CardReader::Reading reading = m_library.readCard(2, model, QStringLiteral("YB-FZYB"));
    QCOMPARE(int(reading.code), 0);
    QCOMPARE(reading.number, QByteArray("YB0001"));
    QCOMPARE(reading.innerNumber, QByteArray("YB0002"));

    output = runTool({"put", "3", "SLE4442", "1", "2", "6", QStringLiteral("卡已挂失")}, exitCode);
    QCOMPARE(exitCode, 0);
    // Code 6 comes back with the message given on the command line.
    QCOMPARE(int(m_library.readCard(3, model, QStringLiteral("SLE4442")).code), 6);
    QCOMPARE(m_library.errorString(6, model, QStringLiteral("SLE4442")),
             QStringLiteral("卡已挂失"));

    output = runTool({"list"}, exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(output.contains(QStringLiteral("COM2: kind YB-FZYB, number YB0001, inner YB0002")),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("COM3: kind SLE4442")), qPrintable(output));

    output = runTool({"remove", "2"}, exitCode);
    QCOMPARE(exitCode, 0);
    // After remove, port 2 has no card again and answers 23.
    QCOMPARE(int(m_library.readCard(2, model, QStringLiteral("YB-FZYB")).code), 23);

    // Bad input is refused with a message and changes nothing.
    output = runTool({"put", "0", "SLE4442", "1", "2"}, exitCode);
    QCOMPARE(exitCode, 2);
    QVERIFY2(output.contains(QStringLiteral("PORT")), qPrintable(output));
    // A code of 300 is refused, and port 3 still answers 6 from its earlier card.
    output = runTool({"put", "3", "SLE4442", "1", "2", "300"}, exitCode);
    QCOMPARE(exitCode, 2);
    QCOMPARE(int(m_library.readCard(3, model, QStringLiteral("SLE4442")).code), 6);
    // A newline inside the number is refused.
    output = runTool({"put", "3", "SLE4442", "1\n2", "2"}, exitCode);
    QCOMPARE(exitCode, 2);
    output = runTool({"frobnicate"}, exitCode);
    QCOMPARE(exitCode, 2);
    QVERIFY2(output.contains(QStringLiteral("usage")), qPrintable(output));
}

void TestCardReaderLibrary::loadFailuresNameTheFileOrFunction() {
    // Three folders give three failures: no library file, a file that is not a library, and a
    // library lacking ICK_ErrorString. Each message names the file, and the library stays
    // unloaded.
    QTemporaryDir missing;
    {
        CardReaderLibrary library;
        try {
            library.load(missing.path());
            QFAIL("a missing library was loaded");
        } catch (const StationError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("找不到")), qPrintable(e.message()));
            // The missing file is named by its full native path.
            QVERIFY2(e.message().contains(
                         QDir::toNativeSeparators(missing.filePath(CardReaderLibrary::fileName()))),
                     qPrintable(e.message()));
        }
        QVERIFY(!library.isLoaded());
    }
    QTemporaryDir notALibrary;
    QVERIFY(writeBytes(notALibrary.filePath(CardReaderLibrary::fileName()), "MZ garbage"));
    {
        CardReaderLibrary library;
        try {
            library.load(notALibrary.path());
            QFAIL("a file that is no library was loaded");
        } catch (const StationError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("无法加载")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(CardReaderLibrary::fileName()), qPrintable(e.message()));
        }
        QVERIFY(!library.isLoaded());
    }
    QTemporaryDir incomplete;
    QVERIFY(installLibrary(incomplete, QStringLiteral(ICK_DLL_INCOMPLETE_PATH)));
    {
        CardReaderLibrary library;
        try {
            library.load(incomplete.path());
            QFAIL("a library without ICK_ErrorString was loaded");
        } catch (const StationError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("没有函数ICK_ErrorString")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(CardReaderLibrary::fileName()), qPrintable(e.message()));
        }
        QVERIFY(!library.isLoaded());
    }
}

void TestCardReaderLibrary::unloadedLibraryRaises() {
    CardReaderLibrary library;
    // A library that was never loaded raises StationError from readCard, version and errorString
    // alike.
    QVERIFY_THROWS_EXCEPTION(StationError,
                             library.readCard(1, QStringLiteral("MW-RD-SD"), QStringLiteral("K")));
    QVERIFY_THROWS_EXCEPTION(StationError, library.version());
    QVERIFY_THROWS_EXCEPTION(StationError, library.errorString(23, QString(), QString()));
}

void TestCardReaderLibrary::survivesMisbehavingLibrary() {
    QTemporaryDir folder;
    QVERIFY(installLibrary(folder, QStringLiteral(ICK_DLL_HOSTILE_PATH)));
    CardReaderLibrary library;
    library.load(folder.path());
    // 7 comes from ICK_DLL_BBH.
    QCOMPARE(library.version(), 7);
    const QString model = QStringLiteral("MW-RD-SD");

    // "NULL" returns success with null pointers, and the binding yields empty numbers rather than
    // reading through null.
    CardReader::Reading reading = library.readCard(1, model, QStringLiteral("NULL"));
    QCOMPARE(int(reading.code), 0);
    QCOMPARE(reading.number, QByteArray());
    QCOMPARE(reading.innerNumber, QByteArray());

    reading = library.readCard(1, model, QStringLiteral("LONG"));
    // "LONG" points at 4096 unterminated A's; the binding reads MaxNumberLength of them and stops.
    QCOMPARE(reading.number, QByteArray(CardReaderLibrary::MaxNumberLength, 'A'));
    QCOMPARE(reading.innerNumber, QByteArray(CardReaderLibrary::MaxNumberLength, 'A'));

    // "COPY" writes into the texts the binding passed in, and the binding reads those back.
    reading = library.readCard(1, model, QStringLiteral("COPY"));
    QCOMPARE(reading.number, QByteArray("COPIED1"));
    QCOMPARE(reading.innerNumber, QByteArray("COPIED2"));

    // ICK_ErrorString hands back a null pointer, which comes out as an empty QString.
    QCOMPARE(library.errorString(23, model, QStringLiteral("NULL")), QString());
}

QTEST_GUILESS_MAIN(TestCardReaderLibrary)
#include "tst_card_reader_library.moc"
