#pragma once

#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;

// Where the pages of one print job go: a printer, a PDF file, image files. A job is begun with
// the size of its first page, gets further pages with newPage, and is finished; only a job
// whose finish() returns true has reached paper (or file) whole. A job that cannot go on (a
// page the device refused) is aborted instead: nothing of it may reach paper or file.
//
// The painter draws in device pixels at resolution() dots per inch, with the origin at the
// paper's top left corner (no printer margins).
class PageTarget {
public:
    virtual ~PageTarget() = default;

    // Starts the job. Null, with the reason in *error, when the device refuses it (no printer,
    // a file that cannot be written).
    virtual QPainter* begin(const QString& jobName, const QSizeF& pageMm, QString* error) = 0;
    // Ends the current page and starts one of `pageMm`. False (with the reason) when the device
    // refuses the page.
    virtual bool newPage(const QSizeF& pageMm, QString* error) = 0;
    // Ends the job. True when the device took every page.
    virtual bool finish(QString* error) = 0;
    // Drops the job begun: what the device holds of it is discarded (a job handed to a spooler
    // is cancelled, a file is not written). The default suits targets that keep everything
    // until finish().
    virtual void abort() {}
    virtual int resolution() const = 0;
    // The file written, for targets that write files (empty otherwise).
    virtual QString outputFile() const { return QString(); }
};

// Hands out a new PageTarget per print job (one receipt, one report).
class PrintDestination {
public:
    virtual ~PrintDestination() = default;
    virtual std::unique_ptr<PageTarget> newJob(const QString& jobName) = 0;
    // False when a job could not go through at all (no printer, a PDF folder that cannot be
    // made or written), so that nothing is claimed for it.
    virtual bool ready() const { return true; }
};
