#pragma once

#include "printing/pdf_target.h"
#include "printing/print_spooler.h"

// A print job handed to the print spooler as one PDF document and followed until the printer
// finished it (PrintSpooler). finish() is true only for a completed job; a job that did not
// complete within the bound was cancelled, and the reason names the printer.
class SpoolerTarget final : public PdfDocumentTarget {
public:
    // queue: empty for the spooler's default destination.
    SpoolerTarget(QString queue, int boundMs);
    const SpoolerJobResult& result() const { return m_result; }

protected:
    bool deliver(const QByteArray& pdf, QString* error) override;
    QString label() const override;

private:
    QString m_queue;
    int m_boundMs;
    SpoolerJobResult m_result;
};

// Every job to one spooler queue. Not ready while the queue cannot print (missing, stopped, out
// of paper, jammed, door open, offline) or the spooler does not answer.
class SpoolerDestination final : public PrintDestination {
public:
    SpoolerDestination(QString queue, int boundMs);
    std::unique_ptr<PageTarget> newJob(const QString& jobName) override;
    bool ready() const override;

private:
    QString m_queue;
    int m_boundMs;
};

// "打印机<name>" for texts: the queue's name, or the spooler's default destination's.
QString SpoolerPrinterLabel(const QString& queue);
