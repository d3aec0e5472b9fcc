/*
 * Turns the JYJK setting into a card route and finds the patient id of the presented card on that
 * route. The magnetic and external-register routes use the trimmed card-field text when there is
 * any, and otherwise the hospital card number on the reader. The IC route reads a validated card
 * and takes its holder's patient id. When no key can be formed, the result is CardUnreadable.
 * Otherwise the id comes from bound one-value queries.
 */
#include "kiosk/patient_by_card.h"

#include "cards/card_reading.h"
#include "core/station.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "kiosk/kiosk_statements.h"

using namespace kiosk_statements;

// The match is exact and case-sensitive, so any other value, including an empty one, chooses the
// IC-card route.
CardRoute CardRouteOf(const QString& JYJK) {
    if (JYJK == QLatin1String("TOHIS"))
        return CardRoute::magnetic;
    if (JYJK == QLatin1String("TO_ZHIYHIS"))
        return CardRoute::externalRegister;
    return CardRoute::icCard;
}

namespace {

// The hospital card on the reader (hospital kinds only); empty when none was read.
QString hospitalCardNumber(TfrmDB& db, CardReading& reading) {
    QString kind;
    // The number is taken from the station's CardNo after a successful read, not from `kind`.
    if (!reading.ReadCardNumber(QStringLiteral("3"), kind))
        return QString();
    return db.station().CardNo;
}

PatientFromCard unreadable() {
    PatientFromCard r;
    r.outcome = PatientFromCard::CardUnreadable;
    return r;
}

} // namespace

PatientFromCard FindPatientFromCard(TfrmDB& db, CardReading& reading, CardRoute route,
                                    const QString& text) {
    PatientFromCard result;
    const QString keyName = QStringLiteral("key");
    switch (route) {
    case CardRoute::magnetic: {
        QString key;
        if (!text.isEmpty()) {
            if (!text.startsWith(QLatin1Char(';')) || !text.endsWith(QLatin1Char('?')))
                return unreadable();
            // The swipe text must be framed by ';' and '?'. The eight characters after ';' are
            // prefixed with "0000", so ";12345678?" gives the key "000012345678".
            key = QStringLiteral("0000") + text.mid(1, 8);
        } else {
            key = hospitalCardNumber(db, reading);
            if (key.isEmpty())
                return unreadable();
        }
        result.patientId = QueryValue(db, kPatientByMagneticCard, {{keyName, key}});
        return result;
    }
    case CardRoute::externalRegister: {
        QString key;
        if (!text.isEmpty()) {
            // Only a 16-character text is accepted, and only its first eight characters form the
            // key.
            if (text.size() != 16) {
                PatientFromCard r = unreadable();
                r.clearCardField = true;
                return r;
            }
            key = text.left(8);
        } else {
            key = hospitalCardNumber(db, reading);
            if (key.isEmpty())
                return unreadable();
        }
        QString id = QueryValue(db, kPatientByOutpatientCard, {{keyName, key}});
        // When the outpatient-card lookup finds no patient ("0"), the register-card lookup is
        // tried with the same key.
        if (id.trimmed() == QLatin1String("0"))
            id = QueryValue(db, kPatientByRegisterCard, {{keyName, key}});
        const QString caseNo = QueryValue(db, kRegisterCaseOfCard, {{keyName, key}});
        // The case number decides which not-found outcome applies. "0" or "-1" (a failed query)
        // give UnknownCard, any other value gives KnownWithoutLab. A non-"0" id, even an empty
        // one, stays Found.
        if (id.trimmed() == QLatin1String("0")) {
            result.outcome = caseNo == QLatin1String("0") || caseNo == QLatin1String("-1")
                                 ? PatientFromCard::UnknownCard
                                 : PatientFromCard::KnownWithoutLab;
        }
        result.patientId = id;
        return result;
    }
    case CardRoute::icCard: {
        CardHolder holder;
        if (!reading.ReadValidCard(QStringLiteral("1"), holder))
            return unreadable();
        result.patientId = holder.PatientId;
        return result;
    }
    }
    // Only reached for a value outside the enumerators: Found with an empty patientId.
    return result;
}
