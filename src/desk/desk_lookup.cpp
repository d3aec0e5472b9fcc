/*
 * Runs the desk's queries on DBHis. The list query Qry_BGD is prepared by search kind, bound with
 * the staff number, and then opened by openList. readCard stores the card's patient id, which
 * checkCardPatient then checks for requests. The sample header uses the shared qryGeneral, and the
 * result, organism, sensitivity and comment queries each have their own query. printTickedReports
 * walks the open list and prints each ticked, printable row.
 */
#include "desk/desk_lookup.h"

#include "cards/card_reading.h"
#include "core/station.h"
#include "core/station_error.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"
#include "desk/desk_statements.h"
#include "printing/checked_report_print.h"
#include "printing/printer_fault.h"
#include "printing/spooler_settings.h"

using namespace desk_statements;

DeskLookup::DeskLookup(Station& station, TfrmDB& db)
    : m_station(station), m_db(db), Qry_BGD(db.DBHis), Qry_JYJG(db.DBHis), Qry_BBJDJG(db.DBHis),
      Qry_YMJG(db.DBHis), Qry_ZJPY(db.DBHis) {}

// An unknown kind gives an empty text. The card search takes the card-list variant of the status
// filter.
QString DeskLookup::listStatement(const QString& kind, int statusChoice) {
    if (kind == kCardSearch)
        return deskByCard(statusFilter(statusChoice, true));
    if (kind == kBarcodeSearch)
        return deskByBarcode(statusFilter(statusChoice, false));
    if (kind == kRegistrationSearch)
        return deskByRegistration(statusFilter(statusChoice, false));
    return QString();
}

void DeskLookup::prepareList(const QString& kind, const QString& value, int statusChoice) {
    const QString statement = listStatement(kind, statusChoice);
    // Thrown before Qry_BGD is touched, so the query keeps its previous statement.
    if (statement.isEmpty())
        throw StationError(QStringLiteral("Unknown desk search kind '%1'").arg(kind));
    // Bound as ygbh00 in every kind, for the per-row rights lookup.
    const QString staffNo = QString::number(m_station.CurrentStaffNo);
    Qry_BGD.clear();
    Qry_BGD.add(statement);
    if (kind == kCardSearch) {
        Qry_BGD.bindValue(QStringLiteral("ygbh00"), staffNo);
        Qry_BGD.bindValue(QStringLiteral("brid00"), value);
        return;
    }
    // The barcode search binds txm000. Any other kind that reaches this line, which is only the
    // registration search, binds zyhghh.
    Qry_BGD.bindValue(kind == kBarcodeSearch ? QStringLiteral("txm000") : QStringLiteral("zyhghh"),
                      value);
    Qry_BGD.bindValue(QStringLiteral("ygbh00"), staffNo);
}

void DeskLookup::openList() {
    Qry_BGD.open();
}

void DeskLookup::closeList() {
    Qry_BGD.close();
}

DeskLookup::CardRead DeskLookup::readCard() {
    // Hospital-system route. A failed read gives ReadFailed, while the other route gives NotRead.
    if (m_station.kiosk.JYJK == QLatin1String("TOHIS")) {
        // The hospital system's cards: the patient of a request made with the card's number.
        QString kind;
        if (!ReadCardNumber(m_station, m_db, QStringLiteral("3"), kind))
            return CardRead::ReadFailed;
        // The patient id comes from the station's card number. checkCardPatient treats the id "0"
        // as an invalid card.
        m_cardPatientId =
            QueryValue(m_db, kPatientOfCard, {{QStringLiteral("mzkid0"), m_station.CardNo}});
        return CardRead::Read;
    }
    CardHolder holder;
    if (!ReadValidCard(m_station, m_db, QStringLiteral("1"), holder))
        return CardRead::NotRead;
    m_cardPatientId = holder.PatientId;
    return CardRead::Read;
}

DeskLookup::CardPatient DeskLookup::checkCardPatient() {
    if (m_cardPatientId == QLatin1String("0"))
        return CardPatient::InvalidCard;
    const QString requests =
        QueryValue(m_db, kRequestCount, {{QStringLiteral("brid00"), m_cardPatientId}});
    // Only the exact text "0" means no requests. Any other text, including an empty one, counts as
    // listable.
    return requests == QLatin1String("0") ? CardPatient::NoRequests : CardPatient::Listable;
}

Query& DeskLookup::openHeader(const QString& specimenNo, const QString& runDate) {
    // qryGeneral is shared, and the keep-alive closes and clears it on each tick. The returned
    // query therefore holds the header only until another user replaces its statement.
    Query& header = m_db.qryGeneral;
    PrepareQuery(header, kSampleHeader,
                 {{QStringLiteral("ybh000"), specimenNo}, {QStringLiteral("pyrq00"), runDate}});
    header.open();
    header.first();
    return header;
}

Query& DeskLookup::openResults(const QString& specimenNo, const QString& runDate) {
    PrepareQuery(Qry_JYJG, {kResultsLine1, kResultsLine2},
                 {{QStringLiteral("ybh000"), specimenNo}, {QStringLiteral("pyrq00"), runDate}});
    Qry_JYJG.open();
    return Qry_JYJG;
}

Query& DeskLookup::openOrganisms(const QString& specimenNo, const QString& runDate) {
    PrepareQuery(Qry_BBJDJG, {kOrganismsLine1, kOrganismsLine2},
                 {{QStringLiteral("PYRQ00"), runDate}, {QStringLiteral("YBH000"), specimenNo}});
    Qry_BBJDJG.open();
    return Qry_BBJDJG;
}

void DeskLookup::moveToOrganism(int row) {
    Qry_BBJDJG.moveTo(row);
}

Query& DeskLookup::openSensitivities(const QString& organism, const QString& specimenNo,
                                     const QString& runDate) {
    Qry_YMJG.close();
    // Binds the organism's id as well as the sample's number and date.
    PrepareQuery(Qry_YMJG, kSensitivities,
                 {{QStringLiteral("xjid00"), organism},
                  {QStringLiteral("ybh000"), specimenNo},
                  {QStringLiteral("pyrq00"), runDate}});
    Qry_YMJG.open();
    return Qry_YMJG;
}

Query& DeskLookup::openComments(const QString& specimenNo, const QString& runDate) {
    Qry_ZJPY.close();
    PrepareQuery(Qry_ZJPY, kComments,
                 {{QStringLiteral("ybh000"), specimenNo}, {QStringLiteral("pyrq00"), runDate}});
    Qry_ZJPY.open();
    Qry_ZJPY.first();
    return Qry_ZJPY;
}

void DeskLookup::closeResults() {
    Qry_JYJG.close();
}

// Closes the organisms together with their sensitivities and comments.
void DeskLookup::closeMicrobiology() {
    Qry_BBJDJG.close();
    Qry_YMJG.close();
    Qry_ZJPY.close();
}

void DeskLookup::closeComments() {
    Qry_ZJPY.close();
}

DeskLookup::PrintRun
DeskLookup::printTickedReports(quintptr mainWindow,
                               const std::function<void(int row)>& reachedRow) {
    PrintRun run;
    bool printerAsked = false;
    // A closed list prints nothing and never asks the printer.
    const int rows = Qry_BGD.isOpen() ? Qry_BGD.recordCount() : 0;
    for (int row = 0; row < rows; ++row) {
        // Called for every row, ticked or not, before the query moves to it.
        if (reachedRow)
            reachedRow(row);
        Qry_BGD.moveTo(row);
        if (Qry_BGD.asText(QStringLiteral("dy0000")) != QLatin1String("Y"))
            continue;
        // Ticked rows marked as not printable are only counted.
        if (Qry_BGD.asText(QStringLiteral("YXDY00")) == QLatin1String("N")) {
            ++run.leftOut;
            continue;
        }
        // Thrown mid-run, so reports of earlier rows may already be printed.
        if (!m_station.reportLibrary)
            throw StationError(QStringLiteral("报告打印库未加载，无法打印。"));
        const QString runDate = Qry_BGD.asText(QStringLiteral("PYRQ00"));
        const QString specimenNo = Qry_BGD.asText(QStringLiteral("YBH000"));
        // The queue is asked once, before the first report: one that cannot print gets none.
        if (!printerAsked) {
            printerAsked = true;
            run.printerFault = PrinterNotReady(m_station);
        }
        // Once a fault is known, every later ticked row goes to notPrinted without being tried.
        if (!run.printerFault.isEmpty() ||
            !PrintReportChecked(m_station, m_db, mainWindow, runDate, specimenNo,
                                Qry_BGD.asText(QStringLiteral("JGZT00")), 0))
            run.notPrinted.append(specimenNo);
    }
    // The queue looked ready but some reports failed. When printing goes through the spooler, its
    // fault detail is fetched afterwards.
    if (run.printerFault.isEmpty() && !run.notPrinted.isEmpty() && PrintsThroughSpooler(m_station))
        run.printerFault = PrinterFaultDetail(m_station);
    // A fault is recorded at most once per run.
    if (!run.printerFault.isEmpty())
        RecordPrinterFault(m_station, m_db, run.printerFault);
    return run;
}
