#pragma once

// Public interface of the report-printing library: one function, PrintResult, with C linkage
// and the standard Windows calling convention (__stdcall, undecorated name) on 32-bit Windows.
// The report texts are pointers to zero-terminated 8-bit (GBK) text; an empty text is a null
// pointer.
//
// The station's open database connection reaches the library as a QueryResultConnection: a
// table of functions that run statements on that connection (so the library reads and writes
// inside the station's session and commits on it). Statement texts, bound values and result
// values cross that table as UTF-8.

#if defined(_WIN32) && !defined(_WIN64)
#define QUERYRESULT_CALL __stdcall
#else
#define QUERYRESULT_CALL
#endif

#if defined(_WIN32)
#define QUERYRESULT_EXPORT __declspec(dllexport)
#else
#define QUERYRESULT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The station declares the same table on its side; whichever header comes first defines it.
#ifndef QUERYRESULT_CONNECTION_DEFINED
#define QUERYRESULT_CONNECTION_DEFINED
// The result of a statement, owned by the connection until freed with freeRows.
typedef struct QueryResultRows QueryResultRows;

typedef struct QueryResultConnection {
    // sizeof(QueryResultConnection) as the caller compiled it; functions added later come last.
    unsigned int size;
    void* context;

    // Runs one statement with `count` values bound to the named parameters `names` (without
    // the colon). A null value binds null. A statement with a result hands it back in *rows
    // (null for statements without one). Returns 0 on success; otherwise lastError tells why
    // and *rows is null.
    int (*run)(void* context, const char* sql, int count, const char* const* names,
               const char* const* values, QueryResultRows** rows);
    int (*rowCount)(const QueryResultRows* rows);
    int (*columnCount)(const QueryResultRows* rows);
    // Column name; null for a column out of range.
    const char* (*columnName)(const QueryResultRows* rows, int column);
    // Value as text; null for a null value or a cell out of range. Valid until freeRows.
    const char* (*value)(const QueryResultRows* rows, int row, int column);
    void (*freeRows)(QueryResultRows* rows);
    // The message of the last failed run, valid until the next run.
    const char* (*lastError)(void* context);
} QueryResultConnection;
#endif

// Result codes of PrintResult.
enum {
    QUERYRESULT_PRINTED = 0, // the report reached the printer (or PDF file) whole and was recorded
    QUERYRESULT_BAD_ARGUMENTS = 1, // no connection, or no run date or specimen number
    QUERYRESULT_NO_REPORT = 2,     // no request row for that run date and specimen number
    QUERYRESULT_DATABASE = 3,      // a statement failed; nothing recorded
    QUERYRESULT_NOT_PRINTED = 4,   // the printer or PDF folder refused the job; nothing recorded
    QUERYRESULT_NOT_RECORDED = 5   // printed, but the print could not be recorded (rolled back)
};

// Prints the laboratory report of one specimen, identified by run date and specimen number,
// and records the print on `connection` when the job was accepted. `window` is the caller's
// main window handle; `specimenNo2`, `staffNo`, `kind`, `status` and `flag` are the caller's
// further report arguments.
QUERYRESULT_EXPORT int QUERYRESULT_CALL PrintResult(void* window, QueryResultConnection* connection,
                                                    const char* runDate, const char* specimenNo,
                                                    const char* specimenNo2, const char* staffNo,
                                                    const char* kind, const char* status, int flag);

#ifdef __cplusplus
}
#endif
