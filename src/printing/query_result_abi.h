#pragma once

/* The calling interface between the station and the site's report-printing library
   (QueryResult): the calling convention, the function table through which the library runs
   statements on the station's open connection, and the type of PrintResult. Plain C, so the
   station, the stand-in library and a hospital's own library share one declaration. */

#if defined(_WIN32) && !defined(_WIN64)
#define QUERYRESULT_CALL __stdcall
#else
#define QUERYRESULT_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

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
    // Rows the last successful run of a statement without result changed (an update's
    // matches); -1 when the database cannot tell. A library that claims a print with a
    // conditional update learns from it whether the claim was made.
    int (*rowsChanged)(void* context);
} QueryResultConnection;

// PrintResult(window, connection, runDate, specimenNo, specimenNo2, staffNo, kind, status,
// flag): texts are zero-terminated GBK, an empty text a null pointer.
typedef int(QUERYRESULT_CALL* PrintResult_Function)(void* window, QueryResultConnection* connection,
                                                    const char* runDate, const char* specimenNo,
                                                    const char* specimenNo2, const char* staffNo,
                                                    const char* kind, const char* status, int flag);

#ifdef __cplusplus
}
#endif
