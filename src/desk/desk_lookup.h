#pragma once

#include "database/query.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class Station;
class TfrmDB;

// The desk's searches as the station keys them (the last one started by a key is repeated when
// the status choice changes and after a print run).
inline const QString kCardSearch = QStringLiteral("0");
inline const QString kBarcodeSearch = QStringLiteral("1");
inline const QString kRegistrationSearch = QStringLiteral("2");

// What the staff desk looks up and prints, without its window: the report list of a search
// (Qry_BGD), the sample display's queries, the card's patient, and the print run over the
// ticked rows of the list. The window shows what these queries hold and tells the outcomes.
// Every value typed, read from a card or taken from the list is bound; a database failure
// raises StationError to the caller.
class DeskLookup final {
public:
    DeskLookup(Station& station, TfrmDB& db);
    Q_DISABLE_COPY_MOVE(DeskLookup)

    // The list statement of a search kind under a status choice (0 "未打印", 1 "已打印",
    // 2 "全　部"): the card list filters "未打印" in its own way. Empty for an unknown kind.
    static QString listStatement(const QString& kind, int statusChoice);

    // The kind of the last search started by a key, empty until the first.
    const QString& lastSearchKind() const { return m_lastSearchKind; }
    void setLastSearchKind(const QString& kind) { m_lastSearchKind = kind; }
    // The patient found by the last card read ("0": the card belongs to no request).
    const QString& cardPatientId() const { return m_cardPatientId; }

    // The report list. prepareList sets up its statement for a search kind with the searched
    // value (the barcode, the registration number or the card's patient) and the signed-in staff
    // member bound; openList runs it.
    Query& list() { return Qry_BGD; }
    void prepareList(const QString& kind, const QString& value, int statusChoice);
    void openList();
    void closeList();

    // Reads the card on the reader into cardPatientId. NotRead: no card or not a valid one (the
    // card part told why); ReadFailed: the hospital-system route could not read a number.
    enum class CardRead { Read, NotRead, ReadFailed };
    CardRead readCard();
    // Whether the card's patient can be listed. InvalidCard: the card belongs to no request;
    // NoRequests: the patient has no outpatient request.
    enum class CardPatient { Listable, InvalidCard, NoRequests };
    CardPatient checkCardPatient();

    // The sample display's lookups, each opened and answered: the header of a sample (on the
    // general query), its ordinary results, its organisms, an organism's sensitivities and the
    // sample's comments.
    Query& openHeader(const QString& specimenNo, const QString& runDate);
    Query& openResults(const QString& specimenNo, const QString& runDate);
    Query& openOrganisms(const QString& specimenNo, const QString& runDate);
    void moveToOrganism(int row);
    Query& openSensitivities(const QString& organism, const QString& specimenNo,
                             const QString& runDate);
    Query& openComments(const QString& specimenNo, const QString& runDate);
    void closeResults();
    void closeMicrobiology();
    void closeComments();

    // What a print run did besides printing.
    struct PrintRun {
        int leftOut = 0;        // ticked rows of confidential samples the staff may not view
        QStringList notPrinted; // specimen numbers of reports whose print count did not rise
        QString printerFault;   // which spooler printer failed and why; empty when none did
    };
    // Walks the list from its first row and prints every ticked row, one report after the
    // other, through the site's report library; `reachedRow` is told each row as the walk
    // reaches it. A confidential sample the signed-in staff member may not view is left out.
    // A missing report library and a failure of the library end the run with StationError.
    // Printing through the spooler, a queue that cannot print (stopped, paper out, ...) prints
    // nothing; that, or a report the printer did not finish, names the printer and its reason
    // in printerFault and is recorded in the error log file and an error row.
    PrintRun printTickedReports(quintptr mainWindow,
                                const std::function<void(int row)>& reachedRow = {});

private:
    Station& m_station;
    TfrmDB& m_db;
    QString m_lastSearchKind;
    QString m_cardPatientId;
    // The report list, and the results, organisms, sensitivities and comments of a sample.
    Query Qry_BGD;
    Query Qry_JYJG;
    Query Qry_BBJDJG;
    Query Qry_YMJG;
    Query Qry_ZJPY;
};
