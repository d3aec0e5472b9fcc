#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

struct sqlite3;

// What the embedded engine's Oracle functions know about their connection.
struct EmbeddedSession {
    qlonglong audsid = 0; // userenv('SESSIONID') and v$session.AUDSID
    qlonglong sid = 0;
    qlonglong serial = 0;
    QString userName; // upper case
    QString program;
    // The time of the running statement as 'YYYY-MM-DD HH:MM:SS' (sysdate is one value for
    // the whole statement, as on the server): empty at the start of each statement, taken
    // from clock (the local time when it has none or it gives an invalid time) at the first
    // use of sysdate.
    QByteArray statementTime;
    std::function<QDateTime()> clock;
    QHash<QString, qlonglong> currentValues; // sequence -> last NextVal of this session
};

// Registers on an embedded connection the functions the station's Oracle statements use:
// ORA_SYSDATE, ORA_DATE_ADD, ORA_CONCAT, ORA_NEXTVAL, ORA_CURRVAL (targets of the adaptation),
// NVL, NVL2, DECODE, TO_CHAR, TO_DATE, TO_NUMBER, TRUNC, SUBSTR, INSTR, LENGTH, TRIM, LTRIM,
// RTRIM, USERENV. They follow Oracle: an empty text counts as null and a function that would
// give an empty text gives null. NVL with a numeric default gives a text value that is a
// plainly written whole number as that number, so that NVL(DYCS00, 0) < NVL(VALUE0, 0) compares
// numbers as the server does. The session must outlive the connection's use of them. Returns false
// when SQLite refused a registration.
bool RegisterOracleFunctions(sqlite3* db, EmbeddedSession* session);

// Name of the table that holds the embedded engine's sequences:
//   ORA_SEQUENCES(NAME TEXT PRIMARY KEY COLLATE NOCASE, NEXT_VALUE INTEGER NOT NULL,
//                 INCREMENT_BY INTEGER NOT NULL DEFAULT 1)
// NextVal gives NEXT_VALUE and advances it by INCREMENT_BY. "create sequence NAME [start
// with N] [increment by N]" run through a Query adds a row.
extern const char* const kSequenceTableDdl;

// Date texts of the embedded engine ('YYYY-MM-DD HH:MM:SS').
QByteArray FormatEmbeddedDate(const QDateTime& time);
// Reads 'YYYY-MM-DD HH:MM:SS', 'YYYY-MM-DD', 'YYYY-MM-DDTHH:MM:SS'; invalid otherwise.
QDateTime ParseEmbeddedDate(QStringView text);

// Oracle's TO_CHAR of a date with a format mask (YYYY, YY, MM, MON, DD, DDD, D, HH24, HH12,
// HH, MI, SS, AM/PM, "quoted text" and punctuation). Raises StationError for an unknown
// element.
QString OracleDateToChar(const QDateTime& time, const QString& mask);
// Oracle's TO_DATE: reads the text by the mask; invalid QDateTime when it does not match.
QDateTime OracleToDate(const QString& text, const QString& mask);
// Oracle's TO_CHAR of a number without a mask (0.5 -> ".5") and with one (9, 0, ".", "D",
// ",", "G", "FM"). Raises StationError for an unknown mask.
QString OracleNumberToChar(double value, const QString& mask = QString());
