#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Station;

// File exchange with the medical-insurance interface programs of Login.INI [YBJK] and [TLJK].
// The station writes "Request.txt" into a program's exchange folder, waits until the program
// has taken it away and written "reply.txt", and reads the reply. The programs themselves are
// outside the station (site/insurance holds a stand-in).

// Names of the two exchange files.
QString InsuranceRequestFileName();
QString InsuranceReplyFileName();

// Largest part of a reply file that is read; the rest is ignored. Real replies are a few
// lines long.
constexpr qint64 MaxInsuranceReplyBytes = 64 * 1024;

// Longest reply line repeated in a message box; longer lines are cut there.
constexpr int MaxReplyLineInMessage = 200;

// Sets station.YBJKRunning and station.TLJKRunning: the [YBJK] program runs when a top-level
// window of windowClass ("FNWND360" when windowClass is blank) exists or a process of its EXE
// file name runs; the [TLJK] program when a process of its EXE file name runs. True when
// either runs.
bool DetectInsuranceInterface(Station& station, const QString& windowClass);

// True when a running process has this executable: the file-name part of its executable, or
// its executable text as a whole, equals exeName without regard to case. False when the
// processes cannot be walked.
bool IsProcessRunning(Station& station, const QString& exeName);

// Runs one exchange. request "0" asks the programs to release the readers' port, "1" reads an
// insurance CPU card, "2" an insurance card, "3" an insurance registration card. Results:
// "1" firstNumber = CPU-card number; "2" firstNumber = card number; "3" firstNumber = identity
// number, secondNumber = card number. Card reading passes station.CardNo and
// station.CardInnerNo. Changes station.site.ICK.COMIN. Failures are shown in warning boxes and
// give false. A reply too short for the lines that must be read, an exchange folder that is not
// set, or a request file that cannot be written raise StationError; so does an unknown request.
bool InsuranceCardRequest(Station& station, const QString& request, QString& firstNumber,
                          QString& secondNumber);

// Waits 600 ms, then up to 100 times 200 ms, until an exchange folder that is set holds a reply
// and no longer the request; both folders are looked at. Always true: without an answer the
// caller goes on after about 20 s.
bool WaitForInsuranceReply(Station& station);

// The wait of an exchange: the same pauses, but only the folders a request was written into
// count, and the wait ends when each of them has answered. A reply that the other program left
// from an earlier exchange (the [TLJK] reply stays until the next release) does not cut the wait
// short.
bool WaitForInsuranceAnswers(Station& station, bool ybjkAsked, bool tljkAsked);

// Pieces of the exchange, public for tests.

// dir + separator + name: folders are used as written (a trailing separator is not removed).
// The separator is "\" on Windows and "/" elsewhere.
QString InsuranceExchangePath(const QString& dir, const QString& name);

// The file-name part of an EXE setting (after the last "\", "/" or ":").
QString ExeFileNamePart(const QString& exe);

// A reply line as key and value: the line trimmed; the key is the trimmed text before the first
// "="; the value the text after it (the whole line when there is no "="), at most maxValue
// characters, trimmed when trimValue is set.
struct ReplyField {
    QString key;
    QString value;
};
ReplyField SplitReplyLine(const QString& line, int maxValue = 30, bool trimValue = true);

// The lines of a reply text (GBK): split at CR LF, CR or LF; a final line break does not add an
// empty line.
QStringList ReplyLines(const QByteArray& bytes);

// Loads a reply file: false when it is missing, not a regular file or cannot be opened and
// read. At most MaxInsuranceReplyBytes are read.
bool LoadInsuranceReply(const QString& path, QStringList& lines);

// The number of an insurance CPU card from the data of reply line 4 ("key=data"); false when
// the data has another layout.
bool CpuCardNumber(const QString& line4, QString& number);

// The identity number of reply line 5's value, cleaned as the registration card needs it.
QString RegistrationIdNumber(const QString& value);
