#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class Station;
class TfrmDB;

// Reading a presented card on the configured readers, rejecting blank and foreign cards, and
// finding the issued card in the card register IC_YHXX00.
//
// The numbers of the last card read are left in station.CardNo and station.CardInnerNo, in the
// forms of IC_YHXX00.ICKH00 and ICKNBH. Every value that comes from a card, a reply file or the
// settings reaches the database as a bound parameter.

// Who reads. The staff desk uses the shared routines; the two kiosk windows read the same way
// with a few differences: messages are also kept in station.CardMessage for the window's
// message line, a failure raised while reading and a library that is too old show no box, the
// library's message for an unread card is given only while the kiosk does not poll the reader
// (LIS.INI SFZDDK "N"), insurance numbers always get the kind's prefix in front (no "MT" rule),
// the window class of the insurance program is read with QueryValue, and a newer library raises
// the version recorded in the database.
enum class CardReadingStyle {
    desk,            // shared routines (staff desk, and anyone without a window of its own)
    kiosk,           // TfrmJY_ZZQD
    itemStatusKiosk, // TfrmJY_ZZQDNP
};

// The style and what a kiosk window does on its screen during a read. Hooks that are not set do
// nothing.
struct CardReadingOptions {
    CardReadingStyle style = CardReadingStyle::desk;
    // The window's ShowKioskMessage with a message number.
    std::function<void(int message)> showKioskMessage;
    // Puts a text into the window's lblInfo label.
    std::function<void(const QString& text)> showInfo;
    // TfrmJY_ZZQD after a card-status text: ClearTickCount := 0 and tmrClearInfo enabled.
    std::function<void()> startClearInfo;
};

// The issued-card row of a card (IC_YHXX00), values trimmed.
struct CardHolder {
    QString CardNo;    // ICKH00
    int StaffNo = 0;   // YGBH00 (0 when null)
    QString PatientId; // BRID00
    QString KMH000;    // KMH000
    int Status = 0;    // ZT0000 (0 when null; -1 when out of range)
};

// Result codes of one read.
enum CardReadCode : quint8 {
    CardReadOk = 0,           // a card was read
    CardNotRegistered = 5,    // an insurance registration card matched no issued card
    CardDeclaredInvalid = 21, // the insurance interface declared the card invalid
    CardNoKindFrom = 23,      // from the library: no card of the kind tried (23 and above)
    CardNothingRead = 24,     // nothing read
};

// One card reading for one caller: the station's settings, reader configuration and card-reader
// library (station.cardReader), the data module's general query, and the caller's style.
class CardReading final {
public:
    Q_DISABLE_COPY_MOVE(CardReading)
    CardReading(Station& station, TfrmDB& db, CardReadingOptions options = {});

    // Reads a card. mode "0": staff cards (kinds YGKL, then YGKL2); "1" (and any other text):
    // patient cards of every kind of the reader; "2": only insurance kinds; "3": only hospital
    // kinds. True: cardKind is the kind the card was read as, station.CardNo and CardInnerNo
    // hold its numbers (never empty). False: the reason has been shown or logged; cardKind holds
    // the last kind tried, or is empty after a failed hospital-card check.
    //
    // Database failures of the unguarded statements (kind and hospital lookups, parameter and
    // version statements, the clock) and failures of the insurance CPU-card exchange raise
    // StationError to the caller.
    bool ReadCardNumber(const QString& mode, QString& cardKind);

    // ReadCardNumber, then the card's IC_YHXX00 row. False: no card, or no row (told).
    bool ReadCardHolder(const QString& mode, CardHolder& holder);

    // ReadCardHolder, true only for status 1; another status is told (ShowCardStatus on the
    // desk, the status text in CardMessage and lblInfo on the kiosks).
    bool ReadValidCard(const QString& mode, CardHolder& holder);

    // Sets the clock from the database when due, counts the read, and compares the library's
    // version with the XT_XTCS00 row IC_BBH (created when missing). False when the library is
    // older than the recorded version. The kiosks raise the recorded version to a newer library.
    bool CheckCardLibraryVersion();

    const CardReadingOptions& options() const { return m_options; }

private:
    struct Attempt;
    // What one reader's turn leaves: go on to the next reader (the attempt's code tells whether
    // a card was read), or the read's final answer.
    enum class Turn { goOn, succeeded, failed };

    bool isKiosk() const { return m_options.style != CardReadingStyle::desk; }
    void prepareInsuranceInterface();
    QStringList kindsToTry(const QString& mode, int reader) const;
    bool lookUpKind(const QString& mode, Attempt& attempt);
    void requestCard(bool lastReader, Attempt& attempt, QString& cardKind);
    Turn readOnReader(const QString& mode, int reader, Attempt& attempt, QString& cardKind);
    Turn tryKinds(const QString& mode, bool lastReader, Attempt& attempt, QString& cardKind);
    void reportUnreadCard(const Attempt& attempt);
    bool isAcceptedHospitalCard(QString& cardKind);
    bool acceptCardNumbers(const Attempt& attempt, QString& cardKind);
    void report(const QString& text);
    void readFailure(bool lastReader);
    QString insuranceWindowClass();
    bool readCpuCard(QString& cardKind);
    quint8 readRegistrationCard(const QString& kind, const QString& prefix, QString& cardKind);
    bool issuedCardExists(const QString& sql, const QString& cardNo);
    void raiseRecordedVersion(int version);

    Station& m_station;
    TfrmDB& m_db;
    CardReadingOptions m_options;
};

// The shared routines, as the staff desk calls them (CardReadingStyle::desk).
bool ReadCardNumber(Station& station, TfrmDB& db, const QString& mode, QString& cardKind);
bool ReadCardHolder(Station& station, TfrmDB& db, const QString& mode, CardHolder& holder);
bool ReadValidCard(Station& station, TfrmDB& db, const QString& mode, CardHolder& holder);
bool CheckCardLibraryVersion(Station& station, TfrmDB& db);

// Warning box with the text of a card status.
void ShowCardStatus(Station& station, int status);

// The text of a card status: 0 "此卡为空白卡", 1 "此卡为有效卡", 2 "此卡为暂停使用卡",
// 3 "此卡为作废卡", 4 "此卡为无效卡", anything else "请找管理员求助".
QString CardStatusText(int status);
void CardStatusText(int status, QString& text);

// Reads the database time ("Select SYSDATE from Dual" on qryGeneral) and sets the PC's clock to
// it before the first card read of the process (CardReadCount 0) or when the PC is a whole day
// or more off. Database errors raise StationError.
void SyncClockWithServer(Station& station, TfrmDB& db);

// The 18-character form of a 15-character resident identity number: "19" inserted after the
// sixth character and the GB 11643 check character appended (a lower-case "x" for 10). Empty
// for a text of another length or with a character other than a digit.
QString IdNumber15To18(const QString& id15);

// Pieces of the read, public for tests.

// The blank-card test on the first number the library gave (positions from 1): (a) it begins
// with "9D01" and characters 15 to 24 are "0"; (b) it is longer than 30 characters and
// characters 15 to 29 are all "F" or all "0"; (c) it is at most 30 characters long and
// characters 1 to 15 are all "F" or all "0".
bool IsBlankCardNumber(const QByteArray& number);

// Position (from 0) of the first character of a number from the library that is not a digit,
// a capital letter or "@"; 0 for an empty text; -1 when every character is allowed.
int InvalidCardCharacter(const QByteArray& number);

// An insurance number with its kind's prefix: in front, or, with the "MT" rule, a number that
// begins with "MT" becomes "MTYB" and the rest up to its last non-blank character.
QString PrefixedInsuranceNumber(const QString& number, const QString& prefix, bool mtRule);
