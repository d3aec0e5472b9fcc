#pragma once

#include <QString>

class CardReading;
class Station;
class TfrmDB;

// How a kiosk identifies the patient, by LIS.INI [ZZQD] JYJK.
enum class CardRoute {
    magnetic,         // "TOHIS": swipe text or hospital card -> outpatient card id -> record number
    externalRegister, // "TO_ZHIYHIS": 16-character text or hospital card -> lab rows or register
    icCard,           // anything else: the issued card's own patient
};
CardRoute CardRouteOf(const QString& JYJK);

// The routes that read a typed or swiped text from the window's card field.
inline bool UsesCardField(CardRoute route) {
    return route != CardRoute::icCard;
}

// A patient id that names no patient: empty, or the "0" the lookups give for none.
inline bool IsNoPatient(const QString& id) {
    return id.isEmpty() || id == QLatin1String("0");
}

// What finding the patient of a presented card came to.
struct PatientFromCard {
    enum Outcome {
        Found,           // patientId is what the route found (it may still be "0" or empty)
        CardUnreadable,  // no card read, malformed text, or the card check failed
        UnknownCard,     // the external register does not know the card either
        KnownWithoutLab, // the external register knows the card, the laboratory does not
    };
    Outcome outcome = Found;
    QString patientId;
    // The external-register route refused the typed text: the field is to be emptied.
    bool clearCardField = false;
};

// Finds the patient of the card text (trimmed by the caller; empty: read the card reader) on
// the route. Every value from the text, the card and the database is bound. Database failures
// of the one-value queries read as "-1", as QueryValue gives them; a failure of the card
// reading itself raises StationError.
PatientFromCard FindPatientFromCard(TfrmDB& db, CardReading& reading, CardRoute route,
                                    const QString& cardText);
