// Stand-in for the site's report-printing library: PrintResult lays out the laboratory report
// of one specimen from the station's database, claims the print (a committed, conditional
// count), prints it to a PDF file, through the print spooler (Linux: the job is followed until
// the printer finished it) or on the default printer (Windows), and gives the claim back when
// the job did not go through whole. Each step is noted in the print journal beside the library.

#include "QueryResult.h"
#include "lab_report.h"
#include "lab_report_pages.h"
#include "report_claim.h"
#include "report_output.h"
#include "site_settings.h"

#include "printing/print_journal.h"
#include "printing/whole_file.h"
#ifndef Q_OS_WIN
#include "printing/print_spooler.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringDecoder>

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Folder of this library file; the site's Login.INI lies beside it.
QString libraryFolder() {
#if defined(_WIN32)
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&PrintResult), &module))
        return QDir::currentPath();
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size())
        return QDir::currentPath();
    path.resize(length);
    return QFileInfo(QString::fromStdWString(path)).absolutePath();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PrintResult), &info) == 0 || info.dli_fname == nullptr)
        return QDir::currentPath();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
}

// How long a spooler job may take to finish: Login.INI [PRINT] JOBWAITMS when set, else the
// pause the calling kiosk makes per report (QUERYRESULT_JOBWAITMS, which the station sets),
// else 5000 ms.
int jobWaitMs(const QString& settingsFile) {
    for (const QString& text : {queryresult::ReadSiteSetting(settingsFile, QStringLiteral("PRINT"),
                                                             QStringLiteral("JOBWAITMS")),
                                qEnvironmentVariable("QUERYRESULT_JOBWAITMS")}) {
        bool ok = false;
        const int ms = text.trimmed().toInt(&ok);
        if (ok && ms > 0 && ms <= 600000)
            return ms;
    }
    return 5000;
}

QString fromGbkText(const char* text) {
    if (text == nullptr)
        return QString();
    QStringDecoder gbk("GBK");
    return gbk(QByteArray(text));
}

} // namespace

extern "C" QUERYRESULT_EXPORT int QUERYRESULT_CALL
PrintResult(void* /*window*/, QueryResultConnection* connection, const char* runDate,
            const char* specimenNo, const char* /*specimenNo2*/, const char* /*staffNo*/,
            const char* /*kind*/, const char* /*status*/, int flag) {
    using namespace queryresult;
    try {
        // Laying out text needs the fonts of a graphical application.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
            return QUERYRESULT_NOT_PRINTED;
        const QString run = fromGbkText(runDate);
        const QString specimen = fromGbkText(specimenNo);
        if (connection == nullptr || run.isEmpty() || specimen.isEmpty())
            return QUERYRESULT_BAD_ARGUMENTS;
        const ReportDatabase db(connection);

        LabReport report;
        try {
            report = LoadLabReport(db, run, specimen);
        } catch (const DatabaseError&) {
            return QUERYRESULT_DATABASE;
        }
        if (report.specimenNo.isEmpty())
            return QUERYRESULT_NO_REPORT;

        const LabReportPages pages(report);
        const QString title = QStringLiteral("检验报告单 %1 %2").arg(run, specimen);
        const QString folder = libraryFolder();
        const QString settings = QDir(folder).filePath(QStringLiteral("Login.INI"));
        const QString pdfDir =
            ReadSiteSetting(settings, QStringLiteral("PRINT"), QStringLiteral("PDFDIR"));
#ifndef Q_OS_WIN
        const bool spooled = pdfDir.isEmpty();
        PrintSpooler spooler(
            ReadSiteSetting(settings, QStringLiteral("PRINT"), QStringLiteral("PRINTER")));
#else
        const bool spooled = false;
#endif
        // A PDF is laid out before anything is claimed: a report that cannot be laid out
        // claims nothing.
        // Nothing is claimed either for a job that cannot go through at all: a PDF folder that
        // cannot be made, a printer queue that cannot print now, or no printer.
        QByteArray pdf;
        const QString target = pdfDir.isEmpty() ? QString() : QDir(folder).absoluteFilePath(pdfDir);
        if (!pdfDir.isEmpty() || spooled) {
            pdf = RenderReportPdf(pages, title);
            if (pdf.isEmpty() || (!pdfDir.isEmpty() && !QDir().mkpath(target)))
                return QUERYRESULT_NOT_PRINTED;
        }
#ifndef Q_OS_WIN
        if (spooled && !spooler.queueState().canPrint())
            return QUERYRESULT_NOT_PRINTED;
#endif
        if (pdfDir.isEmpty() && !spooled && !DefaultPrinterExists())
            return QUERYRESULT_NOT_PRINTED;

        const PrintJournal journal(QDir(folder).filePath(PrintJournal::fileName()));
        ReportClaim claim(db, journal, run, specimen, flag != 0);
        try {
            if (claim.make() == ReportClaim::Outcome::refused)
                return QUERYRESULT_NOT_CLAIMED;
        } catch (const DatabaseError&) {
            return QUERYRESULT_DATABASE;
        }

        QString error;
        bool printed = false;
        if (!pdfDir.isEmpty()) {
            printed = WriteWholeFile(ReportPdfPath(target, run, specimen), pdf, &error);
        } else if (spooled) {
#ifndef Q_OS_WIN
            // Counted only when the printer finished the job; one that did not was cancelled.
            printed = spooler.print(title, pdf, jobWaitMs(settings)).completed();
#endif
        } else {
            printed = PrintReportOnDefaultPrinter(pages, title, &error);
        }
        if (printed) {
            claim.markPrinted();
            return QUERYRESULT_PRINTED;
        }
        try {
            claim.giveBack();
        } catch (const DatabaseError&) {
            return QUERYRESULT_NOT_RECORDED;
        }
        return QUERYRESULT_NOT_PRINTED;
    } catch (const DatabaseError&) {
        return QUERYRESULT_BAD_ARGUMENTS;
    } catch (...) {
        // Nothing may cross the C boundary.
        return QUERYRESULT_DATABASE;
    }
}
