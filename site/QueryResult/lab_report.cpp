/*
 * Builds one LabReport by running a fixed series of selects on a ReportDatabase: the specimen's
 * request rows first, then the patient record, the hospital name, the result lines, the organisms
 * and their antibiotic sensitivities, and, for microbiology only, the specimen comments. The first
 * request row supplies the header fields, and the patient record may replace its name and sex.
 * When the specimen has no request rows, the loader returns at once with a default report and runs
 * no further statements. Sensitivities are fetched once and matched to each organism in memory by
 * organism id.
 */
#include "lab_report.h"

namespace queryresult {

namespace {

// The bind names match the :PYRQ00 and :YBH000 placeholders of each specimen query below.
Binds specimenBinds(const QString& runDate, const QString& specimenNo) {
    return {{QStringLiteral("PYRQ00"), runDate}, {QStringLiteral("YBH000"), specimenNo}};
}

} // namespace

LabReport LoadLabReport(const ReportDatabase& db, const QString& runDate,
                        const QString& specimenNo) {
    LabReport report;
    const Binds specimen = specimenBinds(runDate, specimenNo);
    // Ordered by YWID00, so row 0, which supplies every header field, is the request with the
    // lowest YWID00.
    const Rows requests =
        db.select(QStringLiteral("select A.*, B.XMLB00 from VW_JY_YW0000 A left join BM_ZLZD00 B "
                                 "on B.ZLXMID=A.ZLXMID where A.PYRQ00=:PYRQ00 and A.YBH000=:YBH000 "
                                 "order by A.YWID00"),
                  specimen);
    // Leaves specimenNo empty, which is how callers tell a missing specimen apart.
    if (requests.isEmpty())
        return report;

    report.runDate = runDate;
    report.specimenNo = specimenNo;
    report.name = requests.text(0, QStringLiteral("BRXM00"));
    report.sex = requests.text(0, QStringLiteral("XB0000"));
    report.age = requests.text(0, QStringLiteral("NL0000"));
    report.department = requests.text(0, QStringLiteral("SQKSMC"));
    report.bed = requests.text(0, QStringLiteral("CH0000"));
    report.registrationNo = requests.text(0, QStringLiteral("ZYHGHH"));
    report.specimenKind = requests.text(0, QStringLiteral("BBMC00"));
    report.doctor = requests.text(0, QStringLiteral("SQYSXM"));
    report.tester = requests.text(0, QStringLiteral("BGRXM0"));
    report.checker = requests.text(0, QStringLiteral("JYRXM0"));
    report.reportDate = requests.text(0, QStringLiteral("CBGRQ0"));
    report.reportTime = requests.text(0, QStringLiteral("CBGSJ0"));
    // Items keep first-seen order without repeats: rows with items A, B, A give "A、B"; empty items
    // are dropped.
    QStringList items;
    for (int r = 0; r < requests.rows.size(); ++r) {
        const QString item = requests.text(r, QStringLiteral("ZLXMJC"));
        if (!item.isEmpty() && !items.contains(item))
            items.append(item);
        // A single request whose item category is "XJ" marks the whole report as microbiology.
        if (requests.text(r, QStringLiteral("XMLB00")) == QLatin1String("XJ"))
            report.microbiology = true;
    }
    report.items = items.join(QStringLiteral("、"));

    // The patient's own record has the name and sex as registered now.
    const Rows patient =
        db.select(QStringLiteral("select BRXM00, BRXB00 from BM_BRXXB0 where BRID00=:BRID00"),
                  {{QStringLiteral("BRID00"), requests.text(0, QStringLiteral("BRID00"))}});
    // Only non-empty values replace those from the request view, so a patient row without a sex
    // keeps the view's sex.
    if (!patient.isEmpty()) {
        if (!patient.text(0, QStringLiteral("BRXM00")).isEmpty())
            report.name = patient.text(0, QStringLiteral("BRXM00"));
        if (!patient.text(0, QStringLiteral("BRXB00")).isEmpty())
            report.sex = patient.text(0, QStringLiteral("BRXB00"));
    }

    const Rows hospital =
        db.select(QStringLiteral("select YYMC00 from XT_YYXX00 order by YYID00"), {});
    report.hospital = hospital.text(0, QStringLiteral("YYMC00"));

    const Rows results =
        db.select(QStringLiteral("select BGXMMC, JYJG00, JGZCBZ, JGDW00, CKFW00 from VW_JY_JYJG00 "
                                 "where PYRQ00=:PYRQ00 and YBH000=:YBH000 order by DYSX00, BGXMID"),
                  specimen);
    for (int r = 0; r < results.rows.size(); ++r) {
        report.results.append(
            {results.text(r, QStringLiteral("BGXMMC")), results.text(r, QStringLiteral("JYJG00")),
             results.text(r, QStringLiteral("JGZCBZ")), results.text(r, QStringLiteral("JGDW00")),
             results.text(r, QStringLiteral("CKFW00"))});
    }

    const Rows organisms =
        db.select(QStringLiteral("select XJID00, ZWMC00, XJYWMC, XJJG00, XJMS00 from VW_JY_XJJG00 "
                                 "where PYRQ00=:PYRQ00 and YBH000=:YBH000 order by XJID00"),
                  specimen);
    // Fetches every sensitivity of the specimen in one statement; the inner loop below picks each
    // organism's rows by XJID00 and keeps the statement's order.
    const Rows sensitivities = db.select(
        QStringLiteral("select A.XJID00, B.ZWMC00, B.YWMC00, A.YMSM00, A.JGBZ00, A.YMJG00, "
                       "A.YMJGKB from JY_XJBGJG A left join JY_KSSZD0 B on B.KSSID0=A.KSSID0 "
                       "where A.PYRQ00=:PYRQ00 and A.YBH000=:YBH000 "
                       "order by A.XJID00, B.XH0000, A.KSSID0"),
        specimen);
    for (int o = 0; o < organisms.rows.size(); ++o) {
        Organism organism;
        const QString id = organisms.text(o, QStringLiteral("XJID00"));
        const QString chinese = organisms.text(o, QStringLiteral("ZWMC00"));
        const QString english = organisms.text(o, QStringLiteral("XJYWMC"));
        // With both names the result is "chinese (english)"; with one name it is that name alone;
        // with neither it falls back to the organism id.
        organism.name = chinese.isEmpty() ? english
                        : english.isEmpty()
                            ? chinese
                            : chinese + QStringLiteral(" (") + english + QLatin1Char(')');
        if (organism.name.isEmpty())
            organism.name = id;
        organism.finding = organisms.text(o, QStringLiteral("XJJG00"));
        organism.description = organisms.text(o, QStringLiteral("XJMS00"));
        for (int s = 0; s < sensitivities.rows.size(); ++s) {
            if (sensitivities.text(s, QStringLiteral("XJID00")) != id)
                continue;
            QString antibiotic = sensitivities.text(s, QStringLiteral("ZWMC00"));
            // The left join can leave the Chinese name empty, and the English name then takes its
            // place.
            if (antibiotic.isEmpty())
                antibiotic = sensitivities.text(s, QStringLiteral("YWMC00"));
            organism.sensitivities.append({antibiotic,
                                           sensitivities.text(s, QStringLiteral("YMSM00")),
                                           sensitivities.text(s, QStringLiteral("JGBZ00")),
                                           sensitivities.text(s, QStringLiteral("YMJG00")),
                                           sensitivities.text(s, QStringLiteral("YMJGKB"))});
        }
        report.organisms.append(organism);
    }
    // Any organism found marks the report as microbiology, even when no request row had the "XJ"
    // category.
    if (!report.organisms.isEmpty())
        report.microbiology = true;

    // Reports that are not microbiology run no comment query, and both comments stay empty.
    if (report.microbiology) {
        const Rows comments = db.select(QStringLiteral("select LCPY00, ZJPY00 from JY_XJJGPY "
                                                       "where PYRQ00=:PYRQ00 and YBH000=:YBH000"),
                                        specimen);
        report.specimenComment = comments.text(0, QStringLiteral("LCPY00"));
        report.expertComment = comments.text(0, QStringLiteral("ZJPY00"));
    }
    return report;
}

} // namespace queryresult
