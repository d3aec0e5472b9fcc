#pragma once

// Shared pieces of the printing tests: a small hospital with one patient, an ordinary and a
// microbiology specimen and a returned specimen, and the readers of the PDF files the jobs write.

#include "printing/pdf_target.h"
#include "support/pdf_reading.h"
#include "support/test_database.h"

// A PDF job whose device refuses the second page, as a printer that runs out of paper part-way
// does; it notes whether the job was finished or aborted.
class PaperOutTarget : public PdfFileTarget {
public:
    using PdfFileTarget::PdfFileTarget;
    bool newPage(const QSizeF&, QString* error) override {
        *error = QStringLiteral("打印机缺纸");
        return false;
    }
    bool finish(QString* error) override {
        finished = true;
        return PdfFileTarget::finish(error);
    }
    void abort() override {
        aborted = true;
        PdfFileTarget::abort();
    }
    bool finished = false;
    bool aborted = false;
};

// Run date and specimen numbers of the fixture's reports.
inline const QString kRunDate = QStringLiteral("20261210");
inline const QString kOrdinarySpecimen = QStringLiteral("0107");
inline const QString kCultureSpecimen = QStringLiteral("0208");

// One result line of the ordinary specimen: item, result, mark, unit, range.
struct FixtureResult {
    const char* item;
    const char* result;
    const char* mark;
    const char* unit;
    const char* range;
};

inline const QList<FixtureResult>& fixtureResults() {
    static const QList<FixtureResult> results{
        {"丙氨酸氨基转移酶", "88", "↑", "U/L", "9-50"},
        {"天门冬氨酸氨基转移酶", "31", "", "U/L", "15-40"},
        {"总蛋白", "58.2", "↓", "g/L", "65-85"},
        {"白蛋白", "41.0", "", "g/L", "40-55"},
    };
    return results;
}

// Fills the fixture's hospital: patient 9001 王小明 with an ordinary specimen (liver panel,
// two request rows, status "6", printed once before) and a urine culture (status "6") grown
// two organisms; patient 9002 with two returned specimens, one of them without a return
// record (so the receipt view has no row for it).
inline void fillHospital(const HospitalDatabase& fx) {
    fx.write("insert into XT_YYXX00 (YYID00, YYMC00) values ('100001', '测试市第一人民医院')");
    fx.write("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ) values "
             "('9001', '王小明', '男', '19800102')");
    fx.write("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00) values ('9002', '赵丽', '女')");
    fx.write("insert into BM_YGBM00 (YGBH00, YGXM00) values (3001, '李检验')");
    fx.write("insert into BM_YGBM00 (YGBH00, YGXM00) values (3002, '张审核')");
    fx.write("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, XMLB00) values (501, '肝功能', 'PT')");
    fx.write("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, XMLB00) values (502, '蛋白', 'PT')");
    fx.write("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, XMLB00) values (601, '尿培养', 'XJ')");
    const QString request = QStringLiteral(
        "insert into JY_YW0000 (YWID00, BRID00, BRXM00, XB0000, NL0000, ZYHGHH, SQKSMC, CH0000, "
        "SQYSXM, ZLXMID, BBMC00, TXM000, YBH000, PYRQ00, CBGRQ0, CBGSJ0, JGZT00, DYCS00, "
        "BGRYGB, SHRYGB, MZZYBZ, BBSDRQ, BBSDSJ) values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, "
        ":P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17, :P18, 3001, 3002, '0', "
        ":P19, :P20)");
    fx.write(request,
             {1,        "9001",     "王小明", "男",   "46岁",         "MZ0001",          "消化内科",
              "12",     "陈医生",   501,      "血清", "100000000701", kOrdinarySpecimen, kRunDate,
              kRunDate, "10:30:00", "6",      1,      kRunDate,       "08:00:00"});
    fx.write(
        request,
        {2,        "9001",     "王小明", "男",       "46岁",         "MZ0001",          "消化内科",
         "12",     "陈医生",   502,      "血清",     "100000000701", kOrdinarySpecimen, kRunDate,
         kRunDate, "10:30:00", "6",      QVariant(), kRunDate,       "08:00:00"});
    fx.write(
        request,
        {3,        "9001",     "王小明", "男",       "46岁",         "MZ0001",         "泌尿外科",
         "",       "周医生",   601,      "中段尿",   "100000000801", kCultureSpecimen, kRunDate,
         kRunDate, "15:00:00", "6",      QVariant(), kRunDate,       "08:10:00"});
    fx.write(request,
             {4,          "9002",     "赵丽", "女",       "30岁",         "MZ0002",  "妇科",
              "3",        "吴医生",   501,    "血清",     "100000000901", "0301",    kRunDate,
              QVariant(), QVariant(), "3",    QVariant(), kRunDate,       "09:00:00"});
    fx.write(request, {5,          "9002",     "赵丽", "女",   "30岁",         "MZ0002",  "妇科",
                       "3",        "吴医生",   502,    "血清", "100000000902", "0302",    kRunDate,
                       QVariant(), QVariant(), "3",    2,      kRunDate,       "09:05:00"});
    fx.write("insert into JY_BBTHJL (TXM000, THYY00, THRYGB, THRQ00, THSJ00) values "
             "('100000000901', '标本溶血，请重新采集', 3001, :P1, '09:30:00')",
             {kRunDate});

    int id = 1;
    for (const FixtureResult& r : fixtureResults()) {
        fx.write(
            "insert into JY_BGXMZD (BGXMID, ZLXMID, BGXMMC, JGDW00, CKFW00, DYSX00) "
            "values (:P1, 501, :P2, :P3, :P4, :P1)",
            {id, QString::fromUtf8(r.item), QString::fromUtf8(r.unit), QString::fromUtf8(r.range)});
        fx.write("insert into JY_JYJG00 (PYRQ00, YBH000, BGXMID, JYJG00, JGZCBZ) values "
                 "(:P1, :P2, :P3, :P4, :P5)",
                 {kRunDate, kOrdinarySpecimen, id, QString::fromUtf8(r.result),
                  QString::fromUtf8(r.mark)});
        ++id;
    }

    fx.write("insert into JY_XJZD00 (XJID00, XJYWMC, ZWMC00) values "
             "('ECO', 'Escherichia coli', '大肠埃希菌')");
    fx.write("insert into JY_XJZD00 (XJID00, XJYWMC, ZWMC00) values "
             "('KPN', 'Klebsiella pneumoniae', '肺炎克雷伯菌')");
    fx.write("insert into JY_KSSZD0 (KSSID0, ZWMC00, XH0000) values ('AMP', '氨苄西林', 1)");
    fx.write("insert into JY_KSSZD0 (KSSID0, ZWMC00, XH0000) values ('IPM', '亚胺培南', 2)");
    fx.write("insert into JY_XJJG00 (PYRQ00, YBH000, XJID00, XJJG00) values "
             "(:P1, :P2, 'ECO', '10^5 CFU/mL')",
             {kRunDate, kCultureSpecimen});
    fx.write("insert into JY_XJJG00 (PYRQ00, YBH000, XJID00, XJJG00) values "
             "(:P1, :P2, 'KPN', '10^4 CFU/mL')",
             {kRunDate, kCultureSpecimen});
    const QString sensitivity = QStringLiteral(
        "insert into JY_XJBGJG (PYRQ00, YBH000, XJID00, KSSID0, YMJG00, YMSM00, JGBZ00) values "
        "(:P1, :P2, :P3, :P4, :P5, :P6, :P7)");
    fx.write(sensitivity, {kRunDate, kCultureSpecimen, "ECO", "AMP", ">=32", "耐药", "R"});
    fx.write(sensitivity, {kRunDate, kCultureSpecimen, "ECO", "IPM", "<=0.25", "敏感", "S"});
    fx.write(sensitivity, {kRunDate, kCultureSpecimen, "KPN", "IPM", "2", "中介", "I"});
    fx.write("insert into JY_XJJGPY (PYRQ00, YBH000, LCPY00, ZJPY00) values "
             "(:P1, :P2, '中段尿标本合格', '建议选用亚胺培南')",
             {kRunDate, kCultureSpecimen});
}
