#pragma once

#include "database/query.h"
#include "kiosk/lookup_settings.h"

#include <QString>

class Connection;

// The kiosk's own queries on the hospital database and what they were last prepared for.
//
//  qry_BGD  printable reports of the patient (one row per report, dy0000 = "Y")
//  qry1     items whose report is not yet out
//  qry2     returned specimens that are due a receipt (TXM000, BRID00)
//  qry3     statements of the receipt accounting
//  qry4     items not yet collected
//
// The card lookup may skip preparing them again for the patient it found last time; that is
// only sound while they still hold that patient's card statements, which preparedByCardFor()
// tells. A barcode lookup, a preparation that failed half-way, or a new patient all end it.
class KioskQueries {
public:
    explicit KioskQueries(Connection& connection);

    Query qry_BGD;
    Query qry1;
    Query qry2;
    Query qry3;
    Query qry4;

    // Prepares and opens the four queries with the card lookup's statements for the patient.
    // Database errors raise StationError (the queries are then prepared for nobody).
    void prepareByCard(const QString& patientId, const LookupSettings& settings);
    // The same with the barcode lookup's statements.
    void prepareByBarcode(const QString& patientId, const LookupSettings& settings);

    // True when the queries hold the card statements of this patient, complete.
    bool preparedByCardFor(const QString& patientId) const;
    // Puts the statement lines on the query with the patient bound (:brid00) and opens it.
    static void prepare(Query& query, const QStringList& lines, const QString& patientId);
    // Forgets whom the queries were prepared for (the next card lookup prepares them again).
    void forget() { m_cardPatient.clear(); }

    // Closes and opens a query again with its statement and values: fresh rows.
    static void reopen(Query& query);

private:
    QString m_cardPatient;
};
