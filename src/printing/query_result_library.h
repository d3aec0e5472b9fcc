#pragma once

#include "core/site_library.h"
#include "printing/query_result_abi.h"
#include "printing/report_library.h"

#include <QString>
#include <memory>

// The site's report-printing library, loaded by name from the program folder:
// "QueryResult.dll" on Windows, "QueryResult.so" elsewhere. The texts go to it as
// zero-terminated GBK text, an empty text as a null pointer; the connection as a function table
// over the station's own connection (ReportConnection).
class QueryResultLibrary : public ReportLibrary {
public:
    QueryResultLibrary();
    ~QueryResultLibrary() override;
    QueryResultLibrary(const QueryResultLibrary&) = delete;
    QueryResultLibrary& operator=(const QueryResultLibrary&) = delete;

    static QString fileName();

    // Loads the library from `programFolder` and resolves PrintResult. Raises StationError
    // naming the file, or the missing function. Once loaded it stays loaded.
    void load(const QString& programFolder);
    bool isLoaded() const { return m_print != nullptr; }
    QString filePath() const { return m_library.filePath(); }

    int PrintResult(quintptr windowHandle, Connection& connection, const QString& runDate,
                    const QString& specimenNo, const QString& specimenNo2, const QString& staffNo,
                    const QString& kind, const QString& status, int flag) override;

private:
    SiteLibrary m_library;
    PrintResult_Function m_print = nullptr;
};
