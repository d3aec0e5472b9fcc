/*
 * Prepares the kiosk's lookup queries for one patient and opens them at once, binding the patient
 * id as :brid00. m_cardPatient records whose card statements the queries hold. It is cleared
 * before any preparation and set only after the card path has opened all four, so
 * preparedByCardFor lets a card lookup skip re-preparing only for that same patient.
 */
#include "kiosk/kiosk_queries.h"

#include "database/sql_helpers.h"
#include "kiosk/kiosk_statements.h"

using namespace kiosk_statements;

KioskQueries::KioskQueries(Connection& connection)
    : qry_BGD(connection), qry1(connection), qry2(connection), qry3(connection), qry4(connection) {}

void KioskQueries::prepare(Query& query, const QStringList& lines, const QString& patientId) {
    PrepareQuery(query, lines, {{QStringLiteral("brid00"), patientId}});
    query.open();
}

void KioskQueries::prepareByCard(const QString& patientId, const LookupSettings& s) {
    // Clearing first means an exception from any open below leaves the queries marked as prepared
    // for nobody.
    m_cardPatient.clear();
    prepare(qry_BGD, {kioskReportsByCard(s.reportDays)}, patientId);
    prepare(qry2, returnedSpecimens(s.reportDays), patientId);
    prepare(qry1, pendingByCard(s.reportDays, s.excludedItems), patientId);
    prepare(qry4, uncollectedByCard(s.collectionDays, s.excludedItems), patientId);
    m_cardPatient = patientId;
}

void KioskQueries::prepareByBarcode(const QString& patientId, const LookupSettings& s) {
    // A barcode preparation never sets m_cardPatient, so the next card lookup prepares everything
    // again.
    m_cardPatient.clear();
    // One request window serves both the pending and the uncollected query.
    const QString window = requestWindow(s.reportDays, s.excludedItems);
    prepare(qry_BGD, {kioskReportsByBarcode(s.reportDays)}, patientId);
    prepare(qry1, {kPendingByBarcodeHead, window}, patientId);
    prepare(qry4, {kUncollectedHead, window}, patientId);
    prepare(qry2, returnedSpecimens(s.reportDays), patientId);
}

bool KioskQueries::preparedByCardFor(const QString& patientId) const {
    // An empty id never counts as prepared, even while m_cardPatient is also empty.
    return !patientId.isEmpty() && m_cardPatient == patientId;
}

void KioskQueries::reopen(Query& query) {
    query.close();
    query.open();
}
