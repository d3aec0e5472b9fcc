// A report-printing library for the binding's tests: PrintResult writes what it received into
// "calls.txt" beside itself (each text as hexadecimal bytes, or NULL for a null pointer), reads
// the hospital's name through the connection it was lent, runs one statement that fails, and
// answers 7.
#include "QueryResult.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>

namespace {

std::string hex(const char* text) {
    // A null pointer is written as NULL, while an empty string writes nothing, so the two stay
    // distinguishable.
    if (text == nullptr)
        return "NULL";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Two lower-case hex digits per byte, high nibble first: "A" (0x41) gives "41"; the
        // unsigned cast keeps bytes above 0x7f correct.
        out += digits[*p >> 4];
        out += digits[*p & 15];
    }
    return out;
}

std::string callsFile() {
    Dl_info info{};
    // dladdr on PrintResult finds the loaded library's file; failing that, calls.txt in the
    // current folder is used.
    if (dladdr(reinterpret_cast<void*>(&PrintResult), &info) == 0 || !info.dli_fname)
        return "calls.txt";
    std::string path = info.dli_fname;
    // Keeps the path up to its last slash; with no slash, npos + 1 wraps to 0 and only "calls.txt"
    // remains.
    return path.substr(0, path.find_last_of('/') + 1) + "calls.txt";
}

} // namespace

extern "C" QUERYRESULT_EXPORT int QUERYRESULT_CALL PrintResult(
    void* window, QueryResultConnection* connection, const char* runDate, const char* specimenNo,
    const char* specimenNo2, const char* staffNo, const char* kind, const char* status, int flag) {
    // Append mode, so successive calls add to the same file; 99 when it cannot be opened.
    FILE* file = std::fopen(callsFile().c_str(), "ab");
    if (file == nullptr)
        return 99;
    std::fprintf(file, "window=%llu\n",
                 static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    const char* texts[] = {runDate, specimenNo, specimenNo2, staffNo, kind, status};
    for (const char* text : texts)
        std::fprintf(file, "text=%s\n", hex(text).c_str());
    std::fprintf(file, "flag=%d\n", flag);

    const char* names[] = {"ID"};
    const char* values[] = {"100001"};
    QueryResultRows* rows = nullptr;
    // One bound parameter named ID; the rows are read only when run returns 0 and sets them.
    if (connection->run(connection->context,
                        "select YYID00, YYMC00 from XT_YYXX00 where YYID00=:ID", 1, names, values,
                        &rows) == 0 &&
        rows != nullptr) {
        std::fprintf(file, "rows=%d columns=%d name=%s column=%s\n", connection->rowCount(rows),
                     connection->columnCount(rows), hex(connection->value(rows, 0, 1)).c_str(),
                     connection->columnName(rows, 1));
        // Row 5 lies past the one row the query returns, which records what value() gives outside
        // the result.
        std::fprintf(file, "outside=%s\n", hex(connection->value(rows, 5, 0)).c_str());
        connection->freeRows(rows);
    }
    rows = nullptr;
    // A statement on a table that does not exist records its return code, whether rows was set and
    // the lastError text.
    const int failed = connection->run(connection->context, "select * from NO_SUCH_TABLE", 0,
                                       nullptr, nullptr, &rows);
    std::fprintf(file, "failed=%d rows=%s error=%s\n", failed, rows ? "set" : "null",
                 connection->lastError(connection->context));
    std::fclose(file);
    // The fixed answer lets the caller check that the return value comes through.
    return 7;
}
