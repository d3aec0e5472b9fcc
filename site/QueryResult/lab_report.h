#pragma once

#include "report_database.h"

#include <QList>
#include <QString>

namespace queryresult {

struct ResultLine {
    QString item;
    QString result;
    QString mark; // "↑", "↓", "*" or empty
    QString unit;
    QString range;
};

struct Sensitivity {
    QString antibiotic;
    QString interpretation; // 敏感 / 中介 / 耐药
    QString mark;           // S / I / R
    QString mic;
    QString zone;
};

struct Organism {
    QString name;
    QString finding;
    QString description;
    QList<Sensitivity> sensitivities;
};

// One laboratory report: a specimen identified by run date and specimen number.
struct LabReport {
    QString hospital;
    QString runDate; // YYYYMMDD as stored
    QString specimenNo;
    QString name, sex, age, department, bed, registrationNo, specimenKind, doctor, items;
    QString tester, checker, reportDate, reportTime;
    bool microbiology = false;
    QList<ResultLine> results;
    QList<Organism> organisms;
    QString specimenComment;
    QString expertComment;
};

// Reads the report from the database. Raises DatabaseError when a statement fails; a
// specimen without request rows gives a report whose specimenNo is empty.
LabReport LoadLabReport(const ReportDatabase& db, const QString& runDate,
                        const QString& specimenNo);

} // namespace queryresult
