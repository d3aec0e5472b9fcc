#pragma once

#include "database/statement_analysis.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The list of every statement the station can send to the hospital database, filled by the
// folders that own the statements (kiosk/kiosk_catalogue.cpp and its siblings) from the same
// texts and builders the station sends. lis-statements prints it for the hospital's database
// administrator, docs/STATEMENTS.md and docs/oracle-grants.sql are generated from it, and the
// grammar test parses every text of it with an Oracle-dialect parser.
//
// Adding a statement: one add() next to its siblings in the folder's *_catalogue.cpp, e.g.
//     c.add("kiosk.patientByBarcode", "kiosk, barcode lookup: the specimen's patient",
//           kPatientByBarcode);
// or, for a text that pastes in settings, with the settings and a builder:
//     c.add("kiosk.reportsByCard", "...", {ReportDaysSetting()},
//           [](const SettingValues& s) { return QStringList{kioskReportsByCard(s["BGQJTYX"])}; });

// A value that goes into a statement's text instead of being bound: a site setting checked to
// be of a safe form (day counts, item lists), or a choice the code makes between fixed texts.
struct TextSetting {
    struct Value {
        QString label; // how the documentation names it ("7", "未打印")
        QString text;  // what the builder is given
    };
    QString key;         // the name the builder reads the value by ("BGQJTYX")
    QString meaning;     // for the administrator: where it comes from, what it changes
    QList<Value> values; // the values the grammar check tries; for a choice, every one
    // Shown in the text in place of the value ("{BGQJTYX}"); empty when the value chooses
    // between texts, which are then shown one by one.
    QString placeholder;
};
using SettingValues = QHash<QString, QString>;
using StatementBuilder = std::function<QStringList(const SettingValues&)>;

// LIS.INI settings pasted into the kiosks' statements, with the values the grammar check tries.
TextSetting ReportDaysSetting();     // [ZZQD] BGQJTYX
TextSetting CollectionDaysSetting(); // [ZZQD] JYXMCJYXTS
TextSetting ExcludedItemsSetting();  // [ZZQD] BTSWCXMZLXM

// One text of a statement: the lines as sent (joined by a line end, as the query object joins
// them), and which setting values give it.
struct StatementVariant {
    QString label; // "BGQJTYX=7, BTSWCXMZLXM=0"; empty when the statement has one text
    QStringList lines;
    QString text() const { return lines.join(QLatin1Char('\n')); }
};

// An index a lookup relies on, as the demo schema has it; the catalogue test checks that the
// embedded engine's plan for the lookup uses it.
struct LookupIndex {
    QString table;   // JY_YW0000
    QString columns; // "BRID00"
    // The demo schema's index name (JY_YW0000_BRID00), "primary key", or empty where the demo
    // schema has none and the lookup reads the whole table.
    QString demoIndex;
    QString filters; // what the lookup filters and joins on, for the administrator
};

struct CatalogueEntry {
    QString name;     // "kiosk.reportsByCard": folder, then what it is
    QString sentFrom; // where and when the station sends it
    QList<TextSetting> settings;
    StatementBuilder build;
    QList<StatementVariant> forms; // fixed alternative texts (no settings), when build is empty
    // The connections it runs on: the main connection (alias His_DB, under the schema account
    // of Login.INI), the first connection (under the low-privilege first account, at start-up).
    bool onMain = true;
    bool onFirst = false;
    QList<LookupIndex> indexes;

    // Chained after add(): the statement runs on the first connection only, or on both.
    CatalogueEntry& onFirstConnection() {
        onMain = false;
        onFirst = true;
        return *this;
    }
    CatalogueEntry& onBothConnections() {
        onMain = true;
        onFirst = true;
        return *this;
    }
    // Chained after add(): the index a lookup relies on.
    CatalogueEntry& usesIndex(const QString& table, const QString& columns,
                              const QString& demoIndex, const QString& filters) {
        indexes.append({table, columns, demoIndex, filters});
        return *this;
    }

    // Every text the statement can have: one per combination of its settings' values.
    QList<StatementVariant> variants() const;
    // The texts as the documentation shows them: placeholders in place of pasted values, one
    // text per value of a choice.
    QList<StatementVariant> shownForms() const;
    // What the statement does, over all its texts.
    StatementAnalysis analysis() const;
};

class StatementCatalogue {
public:
    // A statement with one text of one or more lines.
    CatalogueEntry& add(const QString& name, const QString& sentFrom, const QString& text);
    CatalogueEntry& add(const QString& name, const QString& sentFrom, const QStringList& lines);
    // A statement whose text the settings change.
    CatalogueEntry& add(const QString& name, const QString& sentFrom,
                        const QList<TextSetting>& settings, const StatementBuilder& build);
    // A statement with fixed alternative texts (each labelled: "as written in card reading").
    CatalogueEntry& addForms(const QString& name, const QString& sentFrom,
                             const QList<StatementVariant>& forms);

    const QList<CatalogueEntry>& entries() const { return m_entries; }

    // Functions of the hospital schema the statements call, with what they give; a call of a
    // function neither listed here nor one of Oracle's own is reported by problems().
    void addSchemaFunction(const QString& name, const QString& meaning);
    // The two functions the kiosk's and the desk's report lists select (LX0000, SFJJ00).
    void addReportJudgementFunctions();
    const QList<QPair<QString, QString>>& schemaFunctions() const { return m_functions; }
    bool isSchemaFunction(const QString& upperName) const;

    // What is wrong with the catalogue, one line per fault naming the statement: a duplicate
    // name, a statement without text, a call of an unknown function, a text that still holds a
    // placeholder or no value for a setting.
    QStringList problems() const;

private:
    QList<CatalogueEntry> m_entries;
    QList<QPair<QString, QString>> m_functions;
};

// The statements of the data module itself: the keep-alive probe and the transaction ends.
void AddDatabaseStatements(StatementCatalogue& catalogue);
