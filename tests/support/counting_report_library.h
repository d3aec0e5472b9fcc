#pragma once

#include "printing/report_library.h"

// A report library that prints nothing and changes nothing: it answers every call with success
// and counts it, so that a window can be shown or timed again and again on the same reports
// (the site's library, which records each print in the database, prints elsewhere).
class CountingReportLibrary : public ReportLibrary {
public:
    int PrintResult(quintptr, Connection&, const QString&, const QString&, const QString&,
                    const QString&, const QString&, const QString&, int) override {
        ++calls;
        return 0;
    }

    int calls = 0;
};
