#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What one statement text does to the database, read from its tokens (TokenizeSql): its kind,
// its bind names, the tables and views it reads, those it writes with the columns it sets, the
// functions it calls and the sequences it draws from. Object names are upper case, as Oracle
// keeps unquoted names; a schema owner written in front of a name stays in front of it.
//
// It reads the statement shapes the station writes (select lists with sub-selects, comma joins
// and JOIN, insert with a column list and values or a select, update ... set, delete with or
// without FROM); it is no general SQL parser. The grammar test compares its findings with those
// of an Oracle-dialect parser, so a shape it misreads does not go unnoticed.
struct StatementAnalysis {
    QString kind;      // SELECT, INSERT, UPDATE, DELETE, COMMIT, ROLLBACK (the first word)
    QStringList binds; // distinct bind names without the colon, as first written
    QStringList reads; // tables and views read, in order of first appearance
    QMap<QString, QStringList> inserts; // table -> the columns of its column list
    QMap<QString, QStringList> updates; // table -> the columns set
    QStringList deletes;
    QStringList functions; // upper case, an owner kept in front
    QStringList sequences; // drawn from with NextVal or CurrVal

    // Every table or view the statement names, read or written.
    QStringList objects() const;
    // Adds another text's findings (another variant of the same statement).
    void merge(const StatementAnalysis& other);
};

StatementAnalysis AnalyseStatement(const QString& sql);

// Oracle's own functions that the station's statements may call without any grant. A call of a
// function outside this list and outside the hospital schema's known functions is a mistake
// (an embedded-engine function that slipped into the Oracle text, for example IFNULL).
bool IsOracleBuiltinFunction(const QString& upperName);
