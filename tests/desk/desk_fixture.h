#pragma once

// The staff desk on a demo site: the demo hospital database, the data module connected under
// the schema account, the stand-in card-reader library with a card folder, and a report library
// that behaves like the site's at its interface (it records the print on the connection it is
// given: DYCS00 raised, status 6 becomes 8, committed), recording every call.

#include "core/station_error.h"
#include "database/query.h"
#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "desk/query_table_model.h"
#include "desk/tfrm_jy_skqd.h"
#include "printing/report_library.h"
#include "support/demo_site.h"
#include "support/simulated_card_reader.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <memory>

struct PrintCall {
    QString runDate, specimenNo, specimenNo2, staffNo, kind, status;
    int flag = -1;
    QString connectionAlias;
};

// The desk's own report library: it records the print in the database itself (so a call can be
// made to fail part-way through a batch), where the kiosk tests wrap the site's library in
// support/recording_report_library.h.
class DeskReportLibraryFake : public ReportLibrary {
public:
    QList<PrintCall> calls;
    int failAtCall = 0; // 1-based call that raises, 0: none

    int PrintResult(quintptr, Connection& connection, const QString& runDate,
                    const QString& specimenNo, const QString& specimenNo2, const QString& staffNo,
                    const QString& kind, const QString& status, int flag) override {
        calls.append(
            {runDate, specimenNo, specimenNo2, staffNo, kind, status, flag, connection.alias()});
        if (failAtCall == calls.size())
            throw StationError(QStringLiteral("打印机脱机"));
        Query q(connection);
        q.add(QStringLiteral("update JY_YW0000 set DYCS00 = NVL(DYCS00, 0) + 1, JGZT00 = "
                             "DECODE(JGZT00, '6', '8', JGZT00) where PYRQ00 = :pyrq00 and "
                             "YBH000 = :ybh000"));
        q.bindValue(QStringLiteral("pyrq00"), runDate);
        q.bindValue(QStringLiteral("ybh000"), specimenNo);
        q.exec();
        q.close();
        q.clear();
        q.add(QStringLiteral("Commit"));
        q.exec();
        return 0;
    }
};

struct DeskFixture {
    DemoSite site;
    std::unique_ptr<TfrmDB> db;
    std::unique_ptr<TFrmJY_SKQD> desk;
    std::shared_ptr<DeskReportLibraryFake> library = std::make_shared<DeskReportLibraryFake>();
    int closedCount = 0;

    TestStation& station() { return site.station; }

    // The data module and the card readers, before the desk is made.
    void connect() {
        db = site.dataModule();
        QVERIFY(installSimulatedCardReader(site.station.programFolder));
        auto reader = std::make_unique<CardReaderLibrary>();
        reader->load(site.station.programFolder);
        site.station.cardReader = std::move(reader);
        BuildReaderConfiguration(site.station, *db);
        site.station.reportLibrary = library;
    }

    void open(int staffNo = 1001) {
        if (!db)
            connect();
        site.station.CurrentStaffNo = staffNo;
        desk = std::make_unique<TFrmJY_SKQD>(site.station, *db);
        QObject::connect(desk.get(), &TFrmJY_SKQD::closed, [this] { ++closedCount; });
        desk->resize(885, 566);
        desk->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.get()));
        StatementLog::instance().setRecording(true);
        StatementLog::instance().clear();
    }

    // Puts a hospital card on the reader at port 1; an empty number takes it away.
    void putCard(const QString& number, const QString& inner) {
        if (number.isEmpty()) {
            removeSimulatedCard(site.station.programFolder);
            return;
        }
        QVERIFY(putSimulatedCard(site.station.programFolder, number, inner));
    }

    static QString day(int offset) {
        return testToday().addDays(offset).toString(QStringLiteral("yyyyMMdd"));
    }

    // The list as "run date/specimen number/status" per row.
    QStringList list() const {
        QStringList rows;
        for (int r = 0; r < desk->listRowCount(); ++r)
            rows.append(desk->listText(r, QStringLiteral("PYRQ00")) + "/" +
                        desk->listText(r, QStringLiteral("YBH000")) + "/" +
                        desk->listText(r, QStringLiteral("JGZT00")));
        return rows;
    }

    QStringList column(QueryTableModel* model, const QString& field) const {
        QStringList values;
        for (int r = 0; r < model->rowCount(); ++r)
            values.append(model->text(r, field));
        return values;
    }

    QStringList boxTexts() const { return site.station.recordedDialogs()->texts(); }
    void clearBoxes() { site.station.recordedDialogs()->boxes.clear(); }

    QString label(const char* name) const {
        auto* l = desk->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<no label %1>").arg(QString::fromLatin1(name));
    }

    void enter(QLineEdit* box, const QString& text) {
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    void clickRow(QTableView* grid, int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    void clickStatus(int index) {
        auto* radio = desk->findChild<QAbstractButton*>(QStringLiteral("rgJGZT_%1").arg(index));
        QVERIFY(radio);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2));
    }

    // Statements sent since the log was cleared whose text contains the fragment.
    int sent(const QString& fragment) const {
        return int(StatementLog::instance().matching(fragment).size());
    }
};
