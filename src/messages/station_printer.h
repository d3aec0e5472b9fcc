#pragma once

#include <QString>
#include <memory>

class QPrinter;
class Station;

// The station's current printer. With Login.INI [PRINT] PDFDIR set, every job goes to a new PDF
// file in that folder instead (relative folders are taken from the program folder).
class StationPrinter final {
public:
    Q_DISABLE_COPY_MOVE(StationPrinter)
    explicit StationPrinter(const Station& station);
    ~StationPrinter();

    // The printer the next document goes to; null when the PC has no printer and no PDF folder
    // is set.
    QPrinter* current();

    // Paper size of the next document, in tenths of a millimetre. False when there is no
    // printer device to set it on.
    bool setPaper(int widthTenthsMm, int lengthTenthsMm);

    // Names the output of the next document (PDF mode): folder/yyyyMMdd-HHmmss-zzz-job.pdf.
    void prepareJob(const QString& jobName);
    QString lastOutputFile() const { return m_lastOutputFile; }

private:
    const Station& m_station;
    std::unique_ptr<QPrinter> m_printer;
    QString m_lastOutputFile;
};
