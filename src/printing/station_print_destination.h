#pragma once

#include "printing/page_target.h"

class Station;

// Where the station's own print jobs (the return receipts) go: with Login.INI [PRINT] PDFDIR
// set, a new PDF file per job in that folder (relative to the program folder). Otherwise, on
// Linux, the print spooler's queue [PRINT] PRINTER (or its default destination), each job
// followed until the printer finished it, at most [PRINT] JOBWAITMS or else `pauseMs` (the
// pause the kiosk makes for the print); on Windows the computer's default printer, without a
// dialog.
class StationPrintDestination : public PrintDestination {
public:
    static constexpr int kKioskPauseMs = 5000;

    explicit StationPrintDestination(const Station& station, int pauseMs = kKioskPauseMs);
    std::unique_ptr<PageTarget> newJob(const QString& jobName) override;
    bool ready() const override;

private:
    std::unique_ptr<PrintDestination> spooler() const;

    const Station& m_station;
    int m_pauseMs;
};

// A job on the computer's default printer. Refused when there is none.
class PrinterTarget : public PageTarget {
public:
    PrinterTarget();
    ~PrinterTarget() override;

    QPainter* begin(const QString& jobName, const QSizeF& pageMm, QString* error) override;
    bool newPage(const QSizeF& pageMm, QString* error) override;
    bool finish(QString* error) override;
    int resolution() const override;

private:
    struct Job;
    std::unique_ptr<Job> m_job;
};
