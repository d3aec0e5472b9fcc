#pragma once

// The statements of card reading and of the reader configuration, as the station sends them.
// Card numbers, kind codes and hospital codes are bound; the card reading, its tests and the
// statement tests all use these texts.

#include <QString>
#include <QStringList>

namespace card_statements {

// The card kinds in use, without the group codes and the reserved kinds CK and JMCK.
inline QStringList kindsInUse(const char* selectLine) {
    return {QString::fromLatin1(selectLine), QStringLiteral("where SYBZ00 <> '0'"),
            QStringLiteral("and KLDH00 not in ('ALL','YY-ALL','YB-ALL','CK','JMCK')")};
}

// The kinds of a group code of the settings: every kind in use (ALL), the hospital kinds
// (YY-ALL) or the insurance kinds (YB-ALL), in their order of use.
inline QStringList groupKinds(const QString& group) {
    QStringList lines = kindsInUse("Select KLDH00,KLLB00,KHQZBH From IC_KLDM00");
    if (group == QLatin1String("YY-ALL"))
        lines << QStringLiteral("and KLLB00 = '0'");
    else if (group == QLatin1String("YB-ALL"))
        lines << QStringLiteral("and KLLB00 = '1'");
    lines << QStringLiteral("Order by SYBZ00");
    return lines;
}

// One kind of the settings (:KLDH00), if in use. Trailing blanks do not count on either side,
// as with a fixed-width code column.
inline QStringList kindNamed() {
    return kindsInUse("Select KLDH00,KLLB00,KHQZBH from IC_KLDM00") +
           QStringList{QStringLiteral("and RTRIM(KLDH00) = RTRIM(:KLDH00)")};
}

// The kind a reader offers (:KLDH00) while a card is read: in use, and of the category the
// reading asks for ("0" hospital cards, "1" insurance cards, empty for either).
inline QStringList kindForReading(const QString& category) {
    QStringList lines = {QStringLiteral("Select KLDH00,KLLB00,KHQZBH from IC_KLDM00"),
                         QStringLiteral("where SYBZ00 <> '0'"),
                         QStringLiteral("and KLDH00 not in ('ALL','YY-ALL','YB-ALL')"),
                         QStringLiteral("and RTRIM(KLDH00) = RTRIM(:KLDH00)"),
                         QStringLiteral("and KLDH00 not in ('CK','JMCK')")};
    if (!category.isEmpty())
        lines << QStringLiteral(" and KLLB00='") + category + QStringLiteral("' ");
    return lines;
}

// The window class of the insurance interface program (system parameter IC_YBYYJKLM): the
// kiosks ask in one line, the desk in two.
inline const QString kInsuranceWindowClassKiosk =
    QStringLiteral("Select VALUE0 From XT_XTCS00 Where NAME00 = 'IC_YBYYJKLM' ");
inline const QStringList kInsuranceWindowClass = {QStringLiteral("Select VALUE0 From XT_XTCS00"),
                                                  QStringLiteral("Where NAME00 = 'IC_YBYYJKLM'")};

// An issued registration card by its prefixed number (:ickh): first by the insurance card
// number, then by the identity number.
inline const QString kIssuedCardByCardNumber =
    QStringLiteral("Select ICKNBH From IC_YHXX00 where ICKH00=:ickh ");
inline const QString kIssuedCardByIdNumber =
    QStringLiteral("Select ICKNBH From IC_YHXX00 where ICKH00=:ickh");

// The card of the patient whose insurance id (:ybid) is the identity number read.
inline const QString kCardByInsuranceId =
    QStringLiteral("Select ICKH00 from IC_YHXX00 where BRID00 in (select BRID00 from BM_BRXXB0 "
                   "where YBID00=:ybid) and ZT0000 in ('0','1') and rownum=1 ");

// A hospital whose cards are accepted (:YYID00), trailing blanks ignored.
inline const QStringList kAcceptedHospital = {
    QStringLiteral("Select YYID00 from IC_YYID00 "),
    QStringLiteral("where RTRIM(YYID00) = RTRIM(:YYID00)")};

// The holder of a card by its number and inner number (:ICKH00, :ICKNBH).
inline const QStringList kCardHolder = {
    QStringLiteral("select ICKH00,YGBH00,BRID00,KMH000,ZT0000 from IC_YHXX00"),
    QStringLiteral("where ICKH00 = :ICKH00"), QStringLiteral("and ICKNBH = :ICKNBH")};

// The lowest card-reader library version allowed (parameter IC_BBH): read, raised to the
// library's version (:VALUE0), or recorded where the row is missing.
inline const QString kLibraryVersion =
    QStringLiteral("select Value0 from XT_XTCS00 where NAME00 = 'IC_BBH'");
inline const QString kRaiseLibraryVersion =
    QStringLiteral("update XT_XTCS00 set VALUE0=:VALUE0 where NAME00='IC_BBH'");
inline const QString kRecordLibraryVersion =
    QStringLiteral("insert into XT_XTCS00(NAME00,VALUE0) values('IC_BBH',:VALUE0)");

// The server's time, to which the PC's clock is set.
inline const QString kServerTime = QStringLiteral("Select SYSDATE from Dual");

} // namespace card_statements
