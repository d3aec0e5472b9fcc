#pragma once

// The staff desk on a demo site: the demo hospital database, the data module connected under
// the schema account, the stand-in card-reader library with a card folder, and the desk's report
// library stand-in (desk_report_library_fake.h).

#include "core/station_error.h"
#include "database/query.h"
#include "database/statement_log.h"
#include "database/tfrm_db.h"
#include "desk/query_table_model.h"
#include "desk/tfrm_jy_skqd.h"
#include "desk_report_library_fake.h"
#include "support/demo_site.h"
#include "support/simulated_card_reader.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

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

    // A control of the desk by its object name; a missing one ends the test program.
    template <typename T = QWidget> T* control(const char* name) const {
        T* found = desk->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("the desk has no %s named %s", T::staticMetaObject.className(), name);
        return found;
    }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QTableView* grid(const char* name) const { return control<QTableView>(name); }
    QPlainTextEdit* memo(const char* name) const { return control<QPlainTextEdit>(name); }
    // The rows of a grid.
    QueryTableModel* model(const char* gridName) const {
        auto* rows = qobject_cast<QueryTableModel*>(grid(gridName)->model());
        if (!rows)
            qFatal("the grid %s shows no query rows", gridName);
        return rows;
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
