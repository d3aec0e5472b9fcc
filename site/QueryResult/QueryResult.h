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

#include "printing/query_result_abi.h"

#if defined(_WIN32)
#define QUERYRESULT_EXPORT __declspec(dllexport)
#else
#define QUERYRESULT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Result codes of PrintResult.
enum {
    QUERYRESULT_PRINTED = 0, // the report reached the printer (or PDF file) whole and was recorded
    QUERYRESULT_BAD_ARGUMENTS = 1, // no connection, or no run date or specimen number
    QUERYRESULT_NO_REPORT = 2,     // no request row for that run date and specimen number
    QUERYRESULT_DATABASE = 3,      // a statement failed or the print could not be claimed
    QUERYRESULT_NOT_PRINTED = 4,   // the printer or PDF folder refused the job; claim given back
    QUERYRESULT_NOT_RECORDED = 5,  // not printed, and the claim could not be given back: the
                                   // print journal holds it until the station's next start
    QUERYRESULT_NOT_CLAIMED = 6    // no row below the print limit (another station printed it
                                   // first, or the limit is reached); nothing printed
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
