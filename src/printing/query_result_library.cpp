/*
 * Loads the site's report-printing library and calls its PrintResult. load resolves the function
 * before it stores the library, so a failed resolve leaves the object unloaded with nothing
 * changed. PrintResult lends the station's connection as a function table and converts each text
 * to GBK, passing an empty text as a null pointer.
 */
#include "printing/query_result_library.h"

#include "core/station_error.h"
#include "platform/gbk.h"
#include "printing/report_connection.h"

namespace {

// A text argument: GBK bytes, or no text at all for an empty one.
class TextArgument {
public:
    explicit TextArgument(const QString& text) : m_bytes(ToGbk(text)), m_empty(text.isEmpty()) {}
    // Emptiness is judged on the QString, so only an empty input becomes null. Any other text
    // points into m_bytes and stays valid only while this object lives.
    const char* get() const { return m_empty ? nullptr : m_bytes.constData(); }

private:
    QByteArray m_bytes;
    bool m_empty;
};

} // namespace

QueryResultLibrary::QueryResultLibrary() = default;

QueryResultLibrary::~QueryResultLibrary() = default;

QString QueryResultLibrary::fileName() {
    return SiteLibrary::fileNameFor(QStringLiteral("QueryResult"));
}

void QueryResultLibrary::load(const QString& programFolder) {
    SiteLibrary library =
        SiteLibrary::load(QStringLiteral("报告打印动态连接库"), programFolder, fileName());
    const auto print = library.resolve<PrintResult_Function>("PrintResult");
    m_library = std::move(library);
    m_print = print;
}

int QueryResultLibrary::PrintResult(quintptr windowHandle, Connection& connection,
                                    const QString& runDate, const QString& specimenNo,
                                    const QString& specimenNo2, const QString& staffNo,
                                    const QString& kind, const QString& status, int flag) {
    if (!isLoaded())
        throw StationError(QStringLiteral("报告打印动态连接库%1未加载").arg(fileName()));
    // The lent connection and the text arguments are locals that outlive the call, so every
    // pointer given to the library stays valid until it returns. None of them may be kept by the
    // library after that.
    ReportConnection lent(connection);
    const TextArgument run(runDate), specimen(specimenNo), specimen2(specimenNo2), staff(staffNo),
        kindText(kind), statusText(status);
    return m_print(reinterpret_cast<void*>(windowHandle), lent.handle(), run.get(), specimen.get(),
                   specimen2.get(), staff.get(), kindText.get(), statusText.get(), flag);
}
