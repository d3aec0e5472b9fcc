// The spoken report count: the request file, the leftover removal with its pauses, the command
// line, and the stand-in speech program speaking a real request.
#include "kiosk/speak_report_count.h"
#include "platform/gbk.h"
#include "support/test_station.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kTail = "\xd5\xc5 \xbb\xaf \xd1\xe9 \xb1\xa8 \xb8\xe6 \xb5\xa5 \xd5\xfd \xd4\xda "
                         "\xb4\xf2 \xd3\xa1     \xc7\xeb  \xd7\xa2  \xd2\xe2  \xb2\xe9  \xca\xd5  "
                         "\r\n";

} // namespace

class TestSpeakReportCount : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestStation> station;
    QString request() const { return dir->filePath(QStringLiteral("InPutFile.txt")); }

private Q_SLOTS:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        station = std::make_unique<TestStation>();
        station->programFolder = dir->path();
        // The station runs in its program folder, where the bare file names resolve.
        QDir::setCurrent(dir->path());
    }
    void cleanup() {
        QDir::setCurrent(QDir::tempPath());
        station.reset();
        dir.reset();
    }

    void sentenceBytes_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QByteArray>("spoken");
        QTest::newRow("1") << "1" << QByteArray("1");
        QTest::newRow("2 is spoken as liang") << "2" << QByteArray("\xc1\xbd");
        QTest::newRow("20 stays digits") << "20" << QByteArray("20");
        QTest::newRow("12 stays digits") << "12" << QByteArray("12");
    }
    // The request file holds exactly the sentence in GBK, one line ended by CR LF, and the
    // speech program is started by its bare name with the parameters, in the station's folder.
    void sentenceBytes() {
        QFETCH(QString, count);
        QFETCH(QByteArray, spoken);
        QVERIFY(SpeakReportCount(*station, count));
        QCOMPARE(readBytes(request()), QByteArray("\xc4\xfa \xd3\xd0 ") + spoken + kTail);
        const auto& calls = station->fakePlatform()->shellCalls;
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].file, QStringLiteral("Speak.exe"));
        QCOMPARE(calls[0].parameters, QStringLiteral(" -f InPutFile.txt -o OutPutFile.txt -s "));
        QCOMPARE(calls[0].workingFolder, QString());
        QVERIFY(station->recordedSleeper()->pauses.isEmpty());
    }

    // Leftovers of an earlier announcement are removed first, each after a pause of 10 ms, so
    // the request holds one line only.
    void leftoversRemoved() {
        QVERIFY(writeBytes(request(), "old line one\r\nold line two\r\n"));
        QVERIFY(writeBytes(dir->filePath(QStringLiteral("OutPutFile.txt")), "old output"));
        QVERIFY(SpeakReportCount(*station, QStringLiteral("3")));
        QCOMPARE(station->recordedSleeper()->pauses, (QList<int>{10, 10}));
        QCOMPARE(readBytes(request()).count("\r\n"), 1);
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("OutPutFile.txt"))));
    }

    // Failures only make the call answer false: a program that cannot be started, and a
    // leftover that cannot be removed (a folder of that name), which must not hold the kiosk
    // for ever.
    void failuresAnswerFalse() {
        station->fakePlatform()->shellOpenResult = false;
        QVERIFY(!SpeakReportCount(*station, QStringLiteral("1")));

        station->fakePlatform()->shellOpenResult = true;
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("OutPutFile.txt/inside")));
        QVERIFY(!SpeakReportCount(*station, QStringLiteral("1")));
        QVERIFY(station->recordedSleeper()->pauses.size() > 10);
        QVERIFY(station->recordedSleeper()->pauses.size() < 1000);
    }

    // The site's program is started for real: the stand-in reads the request and, on this PC
    // without a sound device, speaks it into the WAV file of its settings.
    void standInSpeaks() {
        station->platform = std::make_unique<RealShellPlatform>();
        QVERIFY(
            QFile::copy(QStringLiteral(SPEAK_STANDIN), dir->filePath(QStringLiteral("Speak.exe"))));
        QVERIFY(writeBytes(dir->filePath(QStringLiteral("Speak.ini")),
                           "[Speak]\r\nVoice=cmn\r\nWavFile=spoken.wav\r\nDevice=wav\r\n"));
        QVERIFY(SpeakReportCount(*station, QStringLiteral("2")));
        const QString wav = dir->filePath(QStringLiteral("spoken.wav"));
        // espeak-ng writes the file while it speaks; wait until it is complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(wav).size() > 40000, 30000);
        QCOMPARE(readBytes(wav).left(4), QByteArray("RIFF"));
    }

    void missingProgramAnswersFalse() {
        station->platform = std::make_unique<RealShellPlatform>();
        QVERIFY(!SpeakReportCount(*station, QStringLiteral("2")));
        QVERIFY(QFile::exists(request()));
    }
};

QTEST_GUILESS_MAIN(TestSpeakReportCount)
#include "tst_speak_report_count.moc"
