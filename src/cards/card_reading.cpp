#include "cards/card_reading.h"

#include "cards/card_reader_library.h"
#include "cards/card_statements.h"
#include "cards/insurance_exchange.h"
#include "core/station.h"
#include "core/station_error.h"
#include "database/query.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "messages/message_helpers.h"
#include "platform/text_utils.h"

#include <QStringList>

#include <cstdlib>

#include <limits>

namespace {

const QLatin1String kOn("1");
const QLatin1String kOff("0");
const QLatin1String kYes("Y");
const QLatin1String kStaffMode("0");
const QLatin1String kInsuranceMode("2");
const QLatin1String kHospitalMode("3");
const QLatin1String kInvalidCardReply("valid0=FALSE");

// The card category (KLLB00) a reading mode asks for: insurance "1", hospital "0", empty for
// either.
QString categoryOfMode(const QString& mode) {
    if (mode == kInsuranceMode)
        return QStringLiteral("1");
    if (mode == kHospitalMode)
        return QStringLiteral("0");
    return QString();
}

QString configurationErrorText() {
    return QStringLiteral("login.ini中卡参数设置错误！");
}
QString wrongKindText() {
    return QStringLiteral("卡类型不正确,不是此类病人的卡类型!");
}
QString readFailedText() {
    return QStringLiteral("读卡号失败");
}
QString kioskReadFailedText() {
    return QStringLiteral("读卡失败，可能未插卡");
}
QString invalidCharacterText() {
    return QStringLiteral("读卡号失败，该卡不是合法卡片！:");
}
QString foreignCardText() {
    return QStringLiteral("该卡不是合法卡片！:");
}
QString otherHospitalText() {
    return QStringLiteral("该卡不是本院合法使用卡片！");
}
QString notRegisteredText() {
    return QStringLiteral("请先在院内卡具上将该医保卡入库！");
}
QString notRegisteredAfterConversionText() {
    return QStringLiteral("请先在院内卡具上将该医保卡入库！如果入库不成功，那该卡可能是作废卡！");
}
QString notInRegisterText() {
    return QStringLiteral("在数据库中不存在此IC卡,请入库登记！");
}
QString libraryTooOldText() {
    return QStringLiteral("ICK_DLL.dll动态连接库版本太低，请更新动态连接库ICK_DLL.dll");
}

// The library's text pointers point at this before every attempt.
QByteArray zeroText() {
    return QByteArray(CardReaderLibrary::ZeroTextLength, '0');
}

// Characters `from` (counted from 1) on, at most `count` of them.
QByteArray copyOf(const QByteArray& text, int from, int count) {
    return text.mid(from - 1, count);
}

bool allOf(const QByteArray& text, char c) {
    return !text.isEmpty() && text.count(c) == text.size();
}

QString trimmedRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= 32)
        --end;
    return text.left(end);
}

bool startsWithDigit(const QString& text) {
    return !text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

int clampedInt(qlonglong value, int outOfRange) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return outOfRange;
    return static_cast<int>(value);
}

CardReader& cardReaderOf(Station& station) {
    if (!station.cardReader)
        throw StationError(
            QStringLiteral("读卡动态连接库%1未加载").arg(CardReaderLibrary::fileName()));
    return *station.cardReader;
}

// A whole number read from the database: a null value is 0; a text that is no whole number
// raises StationError.
qlonglong wholeNumber(const Query& query, const QString& field) {
    const Field value = query.fieldByName(field);
    if (value.isNull())
        return 0;
    bool ok = false;
    const qlonglong number = TrimText(value.asText()).toLongLong(&ok);
    if (!ok)
        return value.asInteger(); // raises with the field's own message
    return number;
}

} // namespace

CardReading::CardReading(Station& station, TfrmDB& db, CardReadingOptions options)
    : m_station(station), m_db(db), m_options(std::move(options)) {}

void CardReading::report(const QString& text) {
    if (isKiosk())
        m_station.CardMessage = text;
    ReportError(m_station, text, m_station.site.ICK.CWXSFS);
}

// A failure raised while reading. The desk tells it only on the last reader; the kiosks show
// no box and empty their screen.
void CardReading::readFailure(bool lastReader) {
    if (isKiosk()) {
        m_station.CardMessage = kioskReadFailedText();
        if (m_options.showKioskMessage)
            m_options.showKioskMessage(0);
        return;
    }
    if (lastReader)
        ReportError(m_station, readFailedText(), m_station.site.ICK.CWXSFS);
}

// Window class of the [YBJK] interface program, from the system parameter IC_YBYYJKLM.
QString CardReading::insuranceWindowClass() {
    if (isKiosk()) {
        // "0" without the row, "-1" when the query fails, as the kiosks have always read it.
        return QueryValue(m_db, card_statements::kInsuranceWindowClassKiosk);
    }
    Query& q = m_db.qryGeneral;
    PrepareQuery(q, card_statements::kInsuranceWindowClass);
    q.open();
    const QString windowClass =
        q.isEmpty() ? QString() : TrimText(q.asText(QStringLiteral("VALUE0")));
    q.close();
    return windowClass;
}

// An insurance CPU card through the [YBJK] interface program. Failures of the exchange itself
// reach the caller.
bool CardReading::readCpuCard(QString& cardKind) {
    Station& s = m_station;
    if (!InsuranceCardRequest(s, QStringLiteral("1"), s.CardNo, s.CardInnerNo))
        return false;
    const QString number = TrimText(s.CardNo);
    if (number.isEmpty()) {
        // No interface program answered, so no card was read: a number of the prefix alone
        // would stand for no card at all.
        s.CardNo.clear();
        s.CardInnerNo.clear();
        report(readFailedText());
        return false;
    }
    s.CardNo = QStringLiteral("CPUK") + number;
    s.CardInnerNo = s.CardNo;
    cardKind = QStringLiteral("YB-CPUK");
    return true;
}

bool CardReading::issuedCardExists(const QString& sql, const QString& cardNo) {
    Query& q = m_db.qryGeneral;
    PrepareQuery(q, sql, {{QStringLiteral("ickh"), cardNo}});
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

// An insurance registration card: the interface program gives the identity number (CardNo)
// and the insurance card number (CardInnerNo); the issued card is found by either, or through
// the patient whose insurance id is the identity number.
quint8 CardReading::readRegistrationCard(const QString& kind, const QString& prefix,
                                         QString& cardKind) {
    Station& s = m_station;
    if (!InsuranceCardRequest(s, QStringLiteral("3"), s.CardNo, s.CardInnerNo))
        return s.CardNo == kInvalidCardReply ? CardDeclaredInvalid : CardNothingRead;

    quint8 code = CardNothingRead;
    if (issuedCardExists(card_statements::kIssuedCardByCardNumber, prefix + s.CardInnerNo)) {
        s.CardNo = s.CardInnerNo;
        code = CardReadOk;
    } else if (issuedCardExists(card_statements::kIssuedCardByIdNumber, prefix + s.CardNo)) {
        s.CardInnerNo = s.CardNo;
        code = CardReadOk;
    } else {
        QString id = s.CardNo;
        bool converted = false;
        if (TrimText(s.CardNo).size() == 15) {
            converted = true;
            s.CardNo = TrimText(IdNumber15To18(s.CardNo));
            if (issuedCardExists(card_statements::kIssuedCardByIdNumber, prefix + s.CardNo)) {
                s.CardInnerNo = s.CardNo;
                code = CardReadOk;
            }
        }
        if (code != CardReadOk) {
            Query& q = m_db.qryGeneral;
            PrepareQuery(q, card_statements::kCardByInsuranceId,
                         {{QStringLiteral("ybid"), TrimText(id)}});
            q.open();
            if (!q.isEmpty()) {
                // The stored number without its four-character prefix.
                s.CardNo = TrimText(TrimText(q.asText(QStringLiteral("ICKH00"))).mid(4, 18));
                s.CardInnerNo = s.CardNo;
                code = CardReadOk;
            } else {
                code = CardNotRegistered;
            }
            q.close();
            if (code == CardNotRegistered)
                report(converted ? notRegisteredAfterConversionText() : notRegisteredText());
        }
    }
    if (code == CardReadOk)
        cardKind = kind;
    return code;
}

// The state of one read across the readers and the kinds tried on them.
struct CardReading::Attempt {
    QString kind;      // the kind being tried, EndOfKinds() after the last
    QString category;  // KLLB00 of the kind: "1" insurance, "0" hospital
    QString prefix;    // KHQZBH of the kind
    QByteArray number; // the numbers the library gave
    QByteArray innerNumber;
    quint8 code = CardNothingRead;
    bool throughExchange = false; // read through the insurance interface program
};

// The automatic interface settings switch the port sharing off, and a [YBJK] interface program
// that does not answer leaves the port to the station.
void CardReading::prepareInsuranceInterface() {
    SiteSettings::Ick& ick = m_station.site.ICK;
    if (ick.AUTOC == kOn)
        ick.COMIN = kOff;
    if (ick.AUTOO == kOn) {
        ick.COMIN = kOff;
        m_station.site.YBJK.COMIN = kOn;
    }
    const QString windowClass = ick.COMIN == kOn ? insuranceWindowClass() : QString();
    if (!DetectInsuranceInterface(m_station, windowClass))
        ick.COMIN = kOff;
}

// The working list of kinds for reader `reader`, ended by "END": the staff kinds in staff mode,
// else the reader's own list up to its "END".
QStringList CardReading::kindsToTry(const QString& mode, int reader) const {
    const SiteSettings::Ick& ick = m_station.site.ICK;
    const QString end = EndOfKinds();
    QStringList kinds;
    if (mode == kStaffMode) {
        kinds << ick.YGKL;
        if (!ick.YGKL2.isEmpty())
            kinds << ick.YGKL2;
    } else {
        for (const QString& entry : m_station.readers.ReaderKindLists[reader]) {
            if (entry == end)
                break;
            kinds << entry;
        }
    }
    kinds << end;
    return kinds;
}

// The kind must be in use, and of the category the mode asks for. The kind comes from the
// settings and is bound; trailing blanks do not count on either side, as with a fixed-width
// code column. True: the kind's category and prefix are in `attempt`.
bool CardReading::lookUpKind(const QString& mode, Attempt& attempt) {
    Query& q = m_db.qryGeneral;
    PrepareQuery(q, card_statements::kindForReading(categoryOfMode(mode)),
                 {{QStringLiteral("KLDH00"), attempt.kind}});
    q.open();
    const bool found = !q.isEmpty();
    if (found) {
        attempt.category = TrimText(q.asText(QStringLiteral("KLLB00")));
        attempt.prefix = TrimText(q.asText(QStringLiteral("KHQZBH")));
    }
    q.close();
    return found;
}

// One kind on the current reader: through the insurance interface program for the kinds and
// readers it serves, else through the card-reader library. Sets the attempt's code and numbers.
void CardReading::requestCard(bool lastReader, Attempt& attempt, QString& cardKind) {
    Station& s = m_station;
    const SiteSettings::Ick& ick = s.site.ICK;
    const QString& kind = attempt.kind;
    const QString& model = s.readers.CurrentModel;
    const bool yktReader = model == QLatin1String("YKT-1B1") || model == QLatin1String("YKT-1");
    const bool exchangeKind = kind == QLatin1String("YB-FZYB") ||
                              kind == QLatin1String("YB-FJYB") || kind == QLatin1String("YB-MTYB");
    if ((yktReader && exchangeKind) ||
        (kind == QLatin1String("YB-LYYB") && s.YBJKRunning == kYes && ick.AUTOO == kOff)) {
        attempt.throughExchange = true;
        if (InsuranceCardRequest(s, QStringLiteral("2"), s.CardNo, s.CardInnerNo)) {
            attempt.code = CardReadOk;
            s.CardInnerNo = s.CardNo;
            cardKind = kind;
        } else {
            attempt.code = s.CardNo == kInvalidCardReply ? CardDeclaredInvalid : CardNothingRead;
        }
    } else if ((kind == QLatin1String("YB-SFZH") || kind == QLatin1String("YB-NPYB")) &&
               s.YBJKRunning == kYes && ick.AUTOO == kOn && lastReader) {
        attempt.throughExchange = true;
        attempt.code = readRegistrationCard(kind, attempt.prefix, cardKind);
    } else {
        if (ick.COMIN == kOn) {
            // Have the interface program release the port; its answer is not used.
            InsuranceCardRequest(s, QStringLiteral("0"), s.CardNo, s.CardInnerNo);
        }
        const CardReader::Reading reading =
            cardReaderOf(s).readCard(s.readers.CurrentPort, model, kind);
        attempt.code = reading.code;
        attempt.number = reading.number;
        attempt.innerNumber = reading.innerNumber;
    }
}

// Reader `reader` tries its kinds in turn until a card is read or a kind ends the turn.
CardReading::Turn CardReading::readOnReader(const QString& mode, int reader, Attempt& attempt,
                                            QString& cardKind) {
    ReaderConfiguration& readers = m_station.readers;
    SiteSettings::Ick& ick = m_station.site.ICK;
    const bool lastReader =
        reader == std::min(readers.ReaderCount, int(readers.ReaderPorts.size())) - 1;
    readers.CurrentPort = readers.ReaderPorts[std::size_t(reader)];
    readers.CurrentModel = TrimText(readers.ReaderModels[reader]);

    if (readers.CurrentModel == QLatin1String("KX-NH-YKT"))
        ick.COMIN = kOn;
    if (ick.COMIN == kOn && readers.ReaderFirstKinds[reader] != QLatin1String("SLE4442") &&
        readers.CurrentModel == QLatin1String("KX-NH-YKT"))
        return readCpuCard(cardKind) ? Turn::succeeded : Turn::failed;

    readers.ActiveKinds = kindsToTry(mode, reader);
    return tryKinds(mode, lastReader, attempt, cardKind);
}

// The kinds of the working list in turn on the current reader: a kind not in use is skipped, a
// kind the card is not of leads to the next; a card read, or another answer, ends the turn.
CardReading::Turn CardReading::tryKinds(const QString& mode, bool lastReader, Attempt& attempt,
                                        QString& cardKind) {
    Station& s = m_station;
    const QStringList kinds = s.readers.ActiveKinds;
    const QString end = EndOfKinds();
    const auto entryAt = [&kinds, &end](int position) {
        return position < kinds.size() ? kinds.at(position) : end;
    };

    int p = 0;
    attempt.kind = kinds.first();
    while (attempt.kind != end) {
        attempt.throughExchange = false;
        cardKind = attempt.kind;
        s.CardNo.clear();
        s.CardInnerNo.clear();
        attempt.number = zeroText();
        attempt.innerNumber = zeroText();

        if (!lookUpKind(mode, attempt)) {
            if (lastReader && entryAt(p + 1) == end) {
                report(wrongKindText());
                return Turn::failed;
            }
            ++p;
            if (entryAt(p) == end) {
                attempt.code = CardNothingRead;
                break;
            }
            attempt.kind = entryAt(p);
            continue;
        }

        try {
            requestCard(lastReader, attempt, cardKind);
        } catch (const StationError&) {
            readFailure(lastReader);
            return Turn::failed;
        }

        if (attempt.code == CardReadOk) {
            if (!attempt.throughExchange && IsBlankCardNumber(attempt.number))
                attempt.code = CardNothingRead;
            break; // a blank card does not lead to the next kind
        }
        if (attempt.code >= CardNoKindFrom && (mode != kStaffMode || !s.site.ICK.YGKL2.isEmpty())) {
            ++p;
            if (entryAt(p) != end) {
                attempt.kind = entryAt(p);
                continue;
            }
        }
        break;
    }
    return Turn::goOn;
}

// No reader read a card: the library's message for the last code, with the model and kind.
void CardReading::reportUnreadCard(const Attempt& attempt) {
    Station& s = m_station;
    const QString model = s.readers.CurrentModel;
    const QString message = cardReaderOf(s).errorString(attempt.code, model, attempt.kind);
    // The kiosks that poll the reader stay silent about a reader without a card.
    if (!isKiosk() || s.kiosk.SFZDDK == QLatin1String("N")) {
        ReportError(s,
                    message + QLatin1Char(':') + model + QLatin1Char(':') + attempt.kind +
                        QLatin1Char(':') + QString::number(attempt.code),
                    s.site.ICK.CWXSFS);
    }
}

// A hospital card (SLE4442) whose number begins with a digit carries its hospital in
// characters 2 to 7 of both numbers: they must agree and name a hospital the station accepts.
bool CardReading::isAcceptedHospitalCard(QString& cardKind) {
    Station& s = m_station;
    const QString hospital = TrimText(s.CardNo.mid(1, 6));
    if (hospital != TrimText(s.CardInnerNo.mid(1, 6))) {
        cardKind.clear();
        report(foreignCardText() + s.CardNo + QLatin1Char(':') + s.CardInnerNo);
        s.CardNo.clear();
        s.CardInnerNo.clear();
        return false;
    }
    if (hospital.isEmpty())
        return true;
    Query& q = m_db.qryGeneral;
    PrepareQuery(q, card_statements::kAcceptedHospital, {{QStringLiteral("YYID00"), hospital}});
    q.open();
    const bool known = !q.isEmpty();
    q.close();
    if (!known) {
        cardKind.clear();
        s.CardNo.clear();
        s.CardInnerNo.clear();
        report(otherHospitalText());
        return false;
    }
    return true;
}

// A card was read: its numbers become station.CardNo and CardInnerNo when they are usable.
bool CardReading::acceptCardNumbers(const Attempt& attempt, QString& cardKind) {
    Station& s = m_station;
    if (s.site.ICK.COMIN == kOff && !attempt.throughExchange) {
        cardKind = attempt.kind;
        int position = InvalidCardCharacter(attempt.number);
        if (position < 0)
            position = InvalidCardCharacter(attempt.innerNumber);
        if (position >= 0) {
            report(invalidCharacterText() + QString::number(position));
            return false;
        }
        s.CardNo = QString::fromLatin1(attempt.number);
        s.CardInnerNo = QString::fromLatin1(attempt.innerNumber);
    }

    if (s.CardNo.isEmpty()) {
        // The numbers were not taken from the card (the port was not released) or the interface
        // program gave none: nothing usable was read.
        s.CardInnerNo.clear();
        report(readFailedText());
        return false;
    }

    if (cardKind == QLatin1String("SLE4442") && startsWithDigit(s.CardNo) &&
        !isAcceptedHospitalCard(cardKind))
        return false;

    if (attempt.category == kOn) {
        s.CardNo = PrefixedInsuranceNumber(s.CardNo, attempt.prefix, !isKiosk());
        s.CardInnerNo = PrefixedInsuranceNumber(s.CardInnerNo, attempt.prefix, !isKiosk());
    }
    return true;
}

bool CardReading::ReadCardNumber(const QString& mode, QString& cardKind) {
    const ReaderConfiguration& readers = m_station.readers;
    if (readers.ReaderCount < 1) {
        report(configurationErrorText());
        return false;
    }
    if (!CheckCardLibraryVersion())
        return false;
    prepareInsuranceInterface();

    Attempt attempt;
    const int readerCount = std::min(readers.ReaderCount, int(readers.ReaderPorts.size()));
    for (int r = 0; r < readerCount; ++r) {
        const Turn turn = readOnReader(mode, r, attempt, cardKind);
        if (turn != Turn::goOn)
            return turn == Turn::succeeded;
        if (attempt.code == CardReadOk)
            break;
    }
    if (attempt.code != CardReadOk) {
        reportUnreadCard(attempt);
        return false;
    }
    return acceptCardNumbers(attempt, cardKind);
}

bool CardReading::ReadCardHolder(const QString& mode, CardHolder& holder) {
    QString kind;
    if (!ReadCardNumber(mode, kind))
        return false;

    Query& q = m_db.qryGeneral;
    PrepareQuery(q, card_statements::kCardHolder,
                 {{QStringLiteral("ICKH00"), m_station.CardNo},
                  {QStringLiteral("ICKNBH"), m_station.CardInnerNo}});
    bool found = false;
    try {
        q.open();
        found = !q.isEmpty();
    } catch (const StationError&) {
        found = false;
    }
    if (!found) {
        q.close();
        report(notInRegisterText());
        return false;
    }
    holder.CardNo = TrimText(q.asText(QStringLiteral("ICKH00")));
    const qlonglong staffNo = wholeNumber(q, QStringLiteral("YGBH00"));
    holder.StaffNo = clampedInt(staffNo, 0);
    holder.PatientId = TrimText(q.asText(QStringLiteral("BRID00")));
    holder.KMH000 = TrimText(q.asText(QStringLiteral("KMH000")));
    holder.Status = clampedInt(wholeNumber(q, QStringLiteral("ZT0000")), -1);
    q.close();
    return true;
}

bool CardReading::ReadValidCard(const QString& mode, CardHolder& holder) {
    const bool itemStatusKiosk = m_options.style == CardReadingStyle::itemStatusKiosk;
    if (!ReadCardHolder(mode, holder)) {
        if (isKiosk()) {
            if (m_options.showInfo)
                m_options.showInfo(m_station.CardMessage);
            if (itemStatusKiosk && m_options.showKioskMessage)
                m_options.showKioskMessage(0);
        }
        return false;
    }
    if (holder.Status == 1)
        return true;
    if (!isKiosk()) {
        ShowCardStatus(m_station, holder.Status);
        return false;
    }
    m_station.CardMessage = CardStatusText(holder.Status);
    if (m_options.showInfo)
        m_options.showInfo(m_station.CardMessage);
    if (itemStatusKiosk) {
        if (m_options.showKioskMessage)
            m_options.showKioskMessage(0);
    } else if (m_options.startClearInfo) {
        m_options.startClearInfo();
    }
    return false;
}

void CardReading::raiseRecordedVersion(int version) {
    try {
        ExecSql(m_db, card_statements::kRaiseLibraryVersion,
                {{QStringLiteral("VALUE0"), QString::number(version)}});
        ExecSql(m_db, QStringLiteral("Commit"));
    } catch (const StationError&) {
        ExecSql(m_db, QStringLiteral("RollBack"));
    }
}

bool CardReading::CheckCardLibraryVersion() {
    Station& s = m_station;
    SyncClockWithServer(s, m_db);
    ++s.CardReadCount;
    const int version = cardReaderOf(s).version();

    Query& q = m_db.qryGeneral;
    PrepareQuery(q, card_statements::kLibraryVersion);
    q.open();
    if (q.isEmpty()) {
        q.close();
        try {
            ExecSql(m_db, card_statements::kRecordLibraryVersion,
                    {{QStringLiteral("VALUE0"), QString::number(version)}});
            ExecSql(m_db, QStringLiteral("Commit"));
        } catch (const StationError&) {
            ExecSql(m_db, QStringLiteral("RollBack"));
        }
        // The kiosks go on to raise the version they found missing (recorded as 0).
        if (isKiosk() && version > 0)
            raiseRecordedVersion(version);
        return true;
    }
    const qlonglong recorded = wholeNumber(q, QStringLiteral("Value0"));
    q.close();
    if (version < recorded) {
        if (isKiosk())
            s.CardMessage = libraryTooOldText();
        else
            WarnBox(s, libraryTooOldText());
        return false;
    }
    if (isKiosk() && recorded < version)
        raiseRecordedVersion(version);
    return true;
}

bool ReadCardNumber(Station& station, TfrmDB& db, const QString& mode, QString& cardKind) {
    return CardReading(station, db).ReadCardNumber(mode, cardKind);
}

bool ReadCardHolder(Station& station, TfrmDB& db, const QString& mode, CardHolder& holder) {
    return CardReading(station, db).ReadCardHolder(mode, holder);
}

bool ReadValidCard(Station& station, TfrmDB& db, const QString& mode, CardHolder& holder) {
    return CardReading(station, db).ReadValidCard(mode, holder);
}

bool CheckCardLibraryVersion(Station& station, TfrmDB& db) {
    return CardReading(station, db).CheckCardLibraryVersion();
}

QString CardStatusText(int status) {
    switch (status) {
    case 0:
        return QStringLiteral("此卡为空白卡");
    case 1:
        return QStringLiteral("此卡为有效卡");
    case 2:
        return QStringLiteral("此卡为暂停使用卡");
    case 3:
        return QStringLiteral("此卡为作废卡");
    case 4:
        return QStringLiteral("此卡为无效卡");
    default:
        return QStringLiteral("请找管理员求助");
    }
}

void CardStatusText(int status, QString& text) {
    text = CardStatusText(status);
}

void ShowCardStatus(Station& station, int status) {
    WarnBox(station, CardStatusText(status));
}

void SyncClockWithServer(Station& station, TfrmDB& db) {
    Query& q = db.qryGeneral;
    PrepareQuery(q, card_statements::kServerTime);
    q.open();
    const QDateTime serverTime = q.asDateTime(QStringLiteral("SYSDATE"));
    q.close();
    if (!serverTime.isValid())
        return;
    const QDateTime localTime = station.clock->now();
    constexpr qint64 oneDay = 24LL * 60 * 60 * 1000;
    const bool dayOff = !localTime.isValid() || std::llabs(localTime.msecsTo(serverTime)) >= oneDay;
    if (station.CardReadCount == 0 || dayOff)
        station.platform->setLocalTime(serverTime); // a refusal is not checked
}

QString IdNumber15To18(const QString& id15) {
    if (id15.size() != 15)
        return {};
    const QString id17 = id15.left(6) + QStringLiteral("19") + id15.mid(6);
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10x98765432";
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = id17.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        sum += (c.unicode() - u'0') * weights[i];
    }
    return id17 + QLatin1Char(checks[sum % 11]);
}

bool IsBlankCardNumber(const QByteArray& number) {
    if (number.startsWith("9D01") && copyOf(number, 15, 10) == QByteArray(10, '0'))
        return true;
    if (number.size() > 30) {
        const QByteArray middle = copyOf(number, 15, 15);
        return middle.size() == 15 && (allOf(middle, 'F') || allOf(middle, '0'));
    }
    const QByteArray head = copyOf(number, 1, 15);
    return head.size() == 15 && (allOf(head, 'F') || allOf(head, '0'));
}

int InvalidCardCharacter(const QByteArray& number) {
    if (number.isEmpty())
        return 0;
    for (int i = 0; i < number.size(); ++i) {
        const char c = number.at(i);
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '@';
        if (!allowed)
            return i;
    }
    return -1;
}

QString PrefixedInsuranceNumber(const QString& number, const QString& prefix, bool mtRule) {
    if (mtRule && number.startsWith(QLatin1String("MT")))
        return QStringLiteral("MTYB") + trimmedRight(number.mid(2));
    return prefix + number;
}
