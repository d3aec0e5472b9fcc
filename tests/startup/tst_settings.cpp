/*
 * Checks the INI reader, the readers that fill the station's kiosk and site settings, the
 * whole-number reader and the csbb.ini file. IniFile::parse works on raw bytes. The rows pin down
 * its rules: case-insensitive names, trimming, GBK decoding, line-end handling, and robustness
 * against binary, huge or malformed input. The settings tests write LIS.INI or Login.INI as GBK
 * into a Site's program folder and call ReadKioskSettings or ReadSiteSettings. They then check
 * each field's accepted forms and the default that every rejected form falls back to. Most tests
 * are data-driven: each _data method lists rows that the method of the same name checks.
 */
#include "core/ini_file.h"
#include "core/settings_readers.h"
#include "core/station_error.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT

private:
    // A station whose program folder and current folder are fresh temporary folders.
    struct Site {
        QTemporaryDir program;
        QTemporaryDir current;
        TestStation station;
        // Members are built in declaration order, so both temporary folders exist before the body
        // points the station at them. Both folders are removed when the Site goes out of scope.
        Site() {
            station.programFolder = program.path();
            station.currentFolder = current.path();
        }
    };

private Q_SLOTS:
    void iniReader_data();
    void iniReader();
    void iniReaderSurvivesHostileFiles_data();
    void iniReaderSurvivesHostileFiles();
    void iniReaderKeepsReadableSectionAfterRandomBytes();
    void kioskDefaultsWithoutFile();
    void kioskValues_data();
    void kioskValues();
    void kioskBoxSeconds_data();
    void kioskBoxSeconds();
    void wholeNumbers_data();
    void wholeNumbers();
    void siteDefaultsWithoutFile();
    void siteValues();
    void pauseScale_data();
    void pauseScale();
    void disclaimerWrittenOnce();
    void disclaimerWriteFailureReachesCaller();
};

void TestSettings::iniReader_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // CRLF line ends, a value with blanks around it, an empty value and a second section. The
    // first four rows share it, showing that section and key names ignore case and that values are
    // trimmed.
    const QByteArray plain = "[Main]\r\nServerName = orcl \r\nEmpty=\r\n[ick]\r\nCOM=1;2\r\n";
    QTest::newRow("section and key ignore case") << plain << "MAIN"
                                                 << "servername"
                                                 << "orcl";
    QTest::newRow("empty value") << plain << "main"
                                 << "EMPTY"
                                 << "";
    QTest::newRow("missing key gives default") << plain << "main"
                                               << "nothing"
                                               << "dflt";
    QTest::newRow("missing section gives default") << plain << "none"
                                                   << "COM"
                                                   << "dflt";
    // Only the first '=' splits key from value. The rest of the line is kept word for word apart
    // from trimming, with no quote or list handling.
    QTest::newRow("value after the first equals sign") << QByteArray("[A]\nK = a=b=c\n") << "A"
                                                       << "K"
                                                       << "a=b=c";
    QTest::newRow("no list or quote parsing") << QByteArray("[A]\nK=\"x\", y;z\n") << "A"
                                              << "K"
                                              << "\"x\", y;z";
    QTest::newRow("tabs trimmed") << QByteArray("[A]\n\tK\t=\t v \t\n") << "A"
                                  << "K"
                                  << "v";
    // Two keys that differ only in case: the earlier line wins, so K reads 1, not 2.
    QTest::newRow("first of two keys answers") << QByteArray("[A]\nK=1\nk=2\n") << "A"
                                               << "K"
                                               << "1";
    // Bytes are decoded as GBK when there is no byte-order mark. Section names are decoded the
    // same way, and a UTF-8 mark switches that file to UTF-8.
    QTest::newRow("GBK value") << ToGbk(QStringLiteral("[A]\nK=检验自助取单\n")) << "A"
                               << "K" << QStringLiteral("检验自助取单");
    QTest::newRow("GBK section name")
        << ToGbk(QStringLiteral("[科室]\nK=v\n")) << QStringLiteral("科室") << "K"
        << "v";
    QTest::newRow("UTF-8 byte-order mark")
        << (QByteArray("\xEF\xBB\xBF") + QStringLiteral("[A]\nK=取单\n").toUtf8()) << "A"
        << "K" << QStringLiteral("取单");
    QTest::newRow("CR-only line ends") << QByteArray("[A]\rK=1\rL=2\r") << "A"
                                       << "L"
                                       << "2";
    QTest::newRow("no final newline") << QByteArray("[A]\nK=last") << "A"
                                      << "K"
                                      << "last";
    // Lines before the first header belong to no section and are never found.
    QTest::newRow("key before any section is ignored") << QByteArray("K=1\n[A]\n") << "A"
                                                       << "K"
                                                       << "dflt";
}

void TestSettings::iniReader() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Every row looks up with the default "dflt", so "dflt" in the expected column means the key
    // was not found.
    QCOMPARE(IniFile::parse(file).value(section, key, QStringLiteral("dflt")), expected);
}

void TestSettings::iniReaderSurvivesHostileFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expectedK");

    // 7919 is odd, so i * 7919 mod 256 runs through every byte value once in each block of 256.
    // The 4096 bytes therefore hold every byte, NUL, CR, LF, '[' and '=' included, 16 times each.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 7919) % 256));
    QTest::newRow("empty") << QByteArray() << "dflt";
    QTest::newRow("binary") << binary << "dflt";
    // The binary block holds line breaks and brackets, yet a section opened after it is still
    // read.
    QTest::newRow("binary then readable section") << (binary + "\n[A]\nK=ok\n") << "ok";
    // 1 << 20 is 1,048,576 characters, all returned, so no cap on line length cuts the value
    // short.
    QTest::newRow("very long line") << (QByteArray("[A]\nK=") + QByteArray(1 << 20, 'x') + "\n")
                                    << QString(1 << 20, QLatin1Char('x'));
    // Bad GBK sequences on one line do not spoil decoding of the next line.
    QTest::newRow("invalid GBK bytes elsewhere")
        << QByteArray("[A]\nJUNK=\x81\x20\xFF\xFF\nK=ok\n") << "ok";
    QTest::newRow("unclosed section header") << QByteArray("[A\nK=ok\n") << "ok";
    // The explicit length 10 keeps the embedded NUL in the array. The value keeps it as QChar(0)
    // rather than ending there.
    QTest::newRow("NUL bytes") << QByteArray("[A]\nK=o\0k\n", 10)
                               << QStringLiteral("o") + QChar(0) + "k";
}

void TestSettings::iniReaderSurvivesHostileFiles() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expectedK);
    const IniFile ini = IniFile::parse(file);
    QCOMPARE(ini.value(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("dflt")),
             expectedK);
}

void TestSettings::iniReaderKeepsReadableSectionAfterRandomBytes() {
    // Whatever garbage comes first, a well-formed section after a line break is still read.
    QRandomGenerator rng(testSeed("garbage before a section", 20261213));
    // 3000 rounds, each with 0 to 599 random bytes. The CRLF before the header ends whatever
    // partial line the garbage left, and the lower-case lookup also checks that names ignore case
    // and that " 7 " is trimmed.
    for (int round = 0; round < 3000; ++round) {
        QByteArray garbage(int(rng.bounded(600)), Qt::Uninitialized);
        for (char& c : garbage)
            c = char(rng.bounded(256));
        const IniFile ini = IniFile::parse(garbage + "\r\n[ZZQD]\r\nBLXXSJ= 7 \r\n");
        QCOMPARE(ini.value(QStringLiteral("zzqd"), QStringLiteral("blxxsj")), QStringLiteral("7"));
    }
}

// With no LIS.INI, every field takes its default and no dialog is recorded. The stale BLXXSJ shows
// that defaults overwrite earlier values rather than leaving them in place.
void TestSettings::kioskDefaultsWithoutFile() {
    Site site;
    site.station.kiosk.BLXXSJ = QStringLiteral("99"); // a stale value must be replaced
    ReadKioskSettings(site.station);
    const KioskSettings& k = site.station.kiosk;
    QCOMPARE(k.SFRGQD, QStringLiteral("N"));
    QCOMPARE(k.SFYTMQD, QStringLiteral("N"));
    QCOMPARE(k.RGQDDL, QStringLiteral("Y"));
    QCOMPARE(k.MRDYZT, 0);
    QCOMPARE(k.RGQDYCGB, QStringLiteral("N"));
    QCOMPARE(k.BLXXSJ, QStringLiteral("3"));
    QCOMPARE(k.SFZDDK, QStringLiteral("N"));
    QCOMPARE(k.BGQJTYX, QStringLiteral("0"));
    QCOMPARE(k.JYXMCJYXTS, QStringLiteral("0"));
    QCOMPARE(k.SFDYTHD, QStringLiteral("N"));
    QCOMPARE(k.JYJK, QString());
    QCOMPARE(k.SFQYNJP, QStringLiteral("N"));
    QCOMPARE(k.ZZQDSFNPFS, QStringLiteral("N"));
    QCOMPARE(k.BTSWCXMZLXM, QStringLiteral("0"));
    QCOMPARE(k.CWKXSSJ, 30);
    QVERIFY(site.station.recordedDialogs()->boxes.isEmpty());
}

// BLXXSJ is accepted only as plain digits and kept as text, so "007" and a 20-digit number pass
// unchanged; anything else gives "3". MRDYZT goes through whole-number reading, so 0x and $ hex
// and a minus sign are accepted, and text gives 0. Flags are stored as written, case included.
void TestSettings::kioskValues_data() {
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("BLXXSJ");
    QTest::addColumn<int>("MRDYZT");
    QTest::addColumn<QString>("SFRGQD");

    QTest::newRow("plain values") << "BLXXSJ=5\nMRDYZT=2\nSFRGQD=Y"
                                  << "5" << 2 << "Y";
    QTest::newRow("flags keep their case") << "SFRGQD=y"
                                           << "3" << 0 << "y";
    QTest::newRow("BLXXSJ fraction") << "BLXXSJ=2.5"
                                     << "3" << 0 << "N";
    QTest::newRow("BLXXSJ negative") << "BLXXSJ=-1"
                                     << "3" << 0 << "N";
    QTest::newRow("BLXXSJ empty") << "BLXXSJ="
                                  << "3" << 0 << "N";
    QTest::newRow("BLXXSJ leading zeros") << "BLXXSJ=007"
                                          << "007" << 0 << "N";
    QTest::newRow("BLXXSJ long digits pass") << "BLXXSJ=99999999999999999999"
                                             << "99999999999999999999" << 0 << "N";
    QTest::newRow("MRDYZT hex 0x") << "MRDYZT=0x2"
                                   << "3" << 2 << "N";
    QTest::newRow("MRDYZT hex $") << "MRDYZT=$1"
                                  << "3" << 1 << "N";
    QTest::newRow("MRDYZT garbage") << "MRDYZT=two"
                                    << "3" << 0 << "N";
    QTest::newRow("MRDYZT negative") << "MRDYZT=-1"
                                     << "3" << -1 << "N";
}

void TestSettings::kioskValues() {
    QFETCH(QString, lines);
    Site site;
    // Every row adds BTSWCXMZLXM and JYJK after its own lines. This shows that text values, commas
    // included, pass through unchanged whatever the row holds.
    QVERIFY(writeGbk(site.station.programFile(QStringLiteral("LIS.INI")),
                     QStringLiteral("[ZZQD]\n") + lines +
                         QStringLiteral("\nBTSWCXMZLXM=101,102\n"
                                        "JYJK=TOHIS\n")));
    ReadKioskSettings(site.station);
    QTEST(site.station.kiosk.BLXXSJ, "BLXXSJ");
    QTEST(site.station.kiosk.MRDYZT, "MRDYZT");
    QTEST(site.station.kiosk.SFRGQD, "SFRGQD");
    QCOMPARE(site.station.kiosk.BTSWCXMZLXM, QStringLiteral("101,102"));
    QCOMPARE(site.station.kiosk.JYJK, QStringLiteral("TOHIS"));
}

// CWKXSSJ takes only a positive whole decimal and stores it as an int, so "010" becomes 10. Every
// other form falls back to 30, replacing the stale 7 set in the test.
void TestSettings::kioskBoxSeconds_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("seconds");
    QTest::newRow("missing") << "" << 30;
    QTest::newRow("set") << "CWKXSSJ=5" << 5;
    QTest::newRow("leading zeros") << "CWKXSSJ=010" << 10;
    // A box that closes at once, or a text, would leave no time to read it: the default.
    QTest::newRow("zero") << "CWKXSSJ=0" << 30;
    QTest::newRow("negative") << "CWKXSSJ=-5" << 30;
    QTest::newRow("fraction") << "CWKXSSJ=2.5" << 30;
    QTest::newRow("text") << "CWKXSSJ=long" << 30;
    // Twenty digits cannot fit an int, so the value falls back to 30 rather than wrapping.
    QTest::newRow("too many digits") << "CWKXSSJ=99999999999999999999" << 30;
}

void TestSettings::kioskBoxSeconds() {
    QFETCH(QString, line);
    Site site;
    site.station.kiosk.CWKXSSJ = 7; // a stale value must be replaced
    QVERIFY(writeGbk(site.station.programFile(QStringLiteral("LIS.INI")),
                     QStringLiteral("[ZZQD]\n") + line + QStringLiteral("\n")));
    ReadKioskSettings(site.station);
    QTEST(site.station.kiosk.CWKXSSJ, "seconds");
}

// ReadWholeNumber uses 9 as its fallback. A sign may come before a $ or 0x/0X prefix, so "-$10" is
// -16 and "0X1f" is 31. Leading spaces are skipped, but a leading tab, an inner or trailing blank,
// a bare prefix or empty text gives 9.
void TestSettings::wholeNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("minus hex") << "-$10" << -16;
    QTest::newRow("upper 0X") << "0X1f" << 31;
    // $FFFFFFFF fits in 32 bits and reads back as -1, while 4294967296, one past the 32-bit range,
    // is refused and gives 9.
    QTest::newRow("full-width hex is -1") << "$FFFFFFFF" << -1;
    QTest::newRow("overflow") << "4294967296" << 9;
    QTest::newRow("bare prefix") << "0x" << 9;
    QTest::newRow("inner blank") << "1 2" << 9;
    QTest::newRow("leading spaces") << "  2" << 2;
    QTest::newRow("leading tab") << "\t2" << 9;
    QTest::newRow("trailing blank") << "2 " << 9;
    QTest::newRow("empty") << "" << 9;
}

void TestSettings::wholeNumbers() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(ReadWholeNumber(text, 9), expected);
}

// With no Login.INI, every field takes its default. CSBB is "N", so no csbb.ini appears in the
// current folder.
void TestSettings::siteDefaultsWithoutFile() {
    Site site;
    ReadSiteSettings(site.station);
    const SiteSettings& s = site.station.site;
    QCOMPARE(s.ICK.COM, QStringLiteral("1;"));
    QCOMPARE(s.ICK.ICKJ, QStringLiteral("MW-RD-SD;"));
    QCOMPARE(s.ICK.BRKL, QStringLiteral("SLE4442;"));
    QCOMPARE(s.ICK.YGKL, QStringLiteral("SLE4442"));
    QCOMPARE(s.ICK.YGKL2, QString());
    QCOMPARE(s.ICK.COMIN, QStringLiteral("0"));
    QCOMPARE(s.ICK.AUTOC, QStringLiteral("0"));
    QCOMPARE(s.ICK.AUTOO, QStringLiteral("0"));
    QCOMPARE(s.ICK.CWXSFS, QStringLiteral("0"));
    QCOMPARE(s.YBJK.DIR, QString());
    QCOMPARE(s.YBJK.EXE, QStringLiteral("YYSFJK.EXE"));
    QCOMPARE(s.YBJK.COMIN, QStringLiteral("0"));
    QCOMPARE(s.TLJK.EXE, QStringLiteral("MTYYJK.EXE"));
    QCOMPARE(s.TLJK.COMIN, QStringLiteral("0"));
    QCOMPARE(s.OTHER.CSBB, QStringLiteral("N"));
    QCOMPARE(s.HEALTH.FILE, QStringLiteral("health.json"));
    QCOMPARE(s.TEST.PAUSEPERCENT, 100);
    QVERIFY(!QFile::exists(site.station.currentFile(QStringLiteral("csbb.ini"))));
}

// COM, ICKJ and BRKL get a ';' added even when they already end with one: "1;2" becomes "1;2;",
// "ALL" becomes "ALL;", and the ICKJ value ending in ';' ends in ";;".
void TestSettings::siteValues() {
    Site site;
    QVERIFY(writeGbk(site.station.programFile(QStringLiteral("Login.INI")),
                     QStringLiteral("[ICK]\nCOM=1;2\nICKJ=MW-RD-SD;KX-NH-YKT;\nBRKL=ALL\n"
                                    "COMIN=1\nCWXSFS=1\n[YBJK]\nDIR=D:\\医保\\交换\n"
                                    "[TLJK]\nEXE=other.exe\nCOMIN=0\n"
                                    "[HEALTH]\nFILE=/var/lib/lis/kiosk3.json\n")));
    ReadSiteSettings(site.station);
    const SiteSettings& s = site.station.site;
    QCOMPARE(s.ICK.COM, QStringLiteral("1;2;"));
    QCOMPARE(s.ICK.ICKJ, QStringLiteral("MW-RD-SD;KX-NH-YKT;;"));
    QCOMPARE(s.ICK.BRKL, QStringLiteral("ALL;"));
    QCOMPARE(s.ICK.CWXSFS, QStringLiteral("1"));
    QCOMPARE(s.YBJK.DIR, QStringLiteral("D:\\医保\\交换"));
    QCOMPARE(s.YBJK.COMIN, QStringLiteral("1")); // default taken from [ICK] COMIN
    QCOMPARE(s.TLJK.EXE, QStringLiteral("other.exe"));
    QCOMPARE(s.TLJK.COMIN, QStringLiteral("0")); // its own value wins
    QCOMPARE(s.HEALTH.FILE, QStringLiteral("/var/lib/lis/kiosk3.json"));
}

// PAUSEPERCENT accepts plain decimal digits from 0 to 100, with leading zeros allowed, so "05" is
// 5. Values above 100, signs, hex, fractions, words and empty text all give 100.
void TestSettings::pauseScale_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("a tenth") << "10" << 10;
    QTest::newRow("none") << "0" << 0;
    QTest::newRow("whole") << "100" << 100;
    QTest::newRow("leading zero") << "05" << 5;
    QTest::newRow("above 100") << "101" << 100;
    QTest::newRow("negative") << "-5" << 100;
    QTest::newRow("hexadecimal") << "0x10" << 100;
    QTest::newRow("fraction") << "2.5" << 100;
    QTest::newRow("words") << "fast" << 100;
    QTest::newRow("empty") << "" << 100;
}

void TestSettings::pauseScale() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    Site site;
    QVERIFY(writeGbk(site.station.programFile(QStringLiteral("Login.INI")),
                     QStringLiteral("[TEST]\nPAUSEPERCENT=%1\n").arg(text)));
    ReadSiteSettings(site.station);
    QCOMPARE(site.station.site.TEST.PAUSEPERCENT, expected);
}

// CSBB=Y writes csbb.ini in GBK into the current folder, never the program folder. When the file
// already exists it is left as it is and CSBB reads as "N". Once it is deleted, the next read
// writes the same text again.
void TestSettings::disclaimerWrittenOnce() {
    Site site;
    QVERIFY(writeGbk(site.station.programFile(QStringLiteral("Login.INI")),
                     QStringLiteral("[OTHER]\nCSBB=Y\n")));
    const QString csbb = site.station.currentFile(QStringLiteral("csbb.ini"));

    ReadSiteSettings(site.station);
    QCOMPARE(site.station.site.OTHER.CSBB, QStringLiteral("Y"));
    const QString text = FromGbk(readBytes(csbb));
    // Splitting on CRLF with empty parts skipped means blank lines or a final line break do not
    // count toward the two lines.
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("测试版本，不可给用户正式使用！"));
    QVERIFY(!QFile::exists(site.station.programFile(QStringLiteral("csbb.ini"))));

    // Present: not written again, and the setting reads as "N".
    QVERIFY(writeBytes(csbb, "kept"));
    ReadSiteSettings(site.station);
    QCOMPARE(site.station.site.OTHER.CSBB, QStringLiteral("N"));
    QCOMPARE(readBytes(csbb), QByteArray("kept"));

    // Deleted: the next start writes it again.
    QVERIFY(QFile::remove(csbb));
    ReadSiteSettings(site.station);
    QCOMPARE(FromGbk(readBytes(csbb)), text);
}

// The current folder is pointed at a path that does not exist, so writing csbb.ini fails and
// ReadSiteSettings throws StationError.
void TestSettings::disclaimerWriteFailureReachesCaller() {
    Site site;
    QVERIFY(writeGbk(site.station.programFile(QStringLiteral("Login.INI")),
                     QStringLiteral("[OTHER]\nCSBB=Y\n")));
    site.station.currentFolder = site.current.path() + QStringLiteral("/no/such/folder");
    QVERIFY_THROWS_EXCEPTION(StationError, ReadSiteSettings(site.station));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
