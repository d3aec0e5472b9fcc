/*
 * Decides from the station's settings whether jobs go to the spooler and how long one spooler job
 * may take.
 */
#include "printing/spooler_settings.h"

#include "core/station.h"
#include "messages/pdf_files.h"

bool PrintsThroughSpooler(const Station& station) {
#ifdef Q_OS_WIN
    Q_UNUSED(station);
    return false;
#else
    return StationPdfFolder(station).isEmpty();
#endif
}

int SpoolerJobBoundMs(const Station& station, int pauseMs) {
    return station.site.PRINT.JOBWAITMS > 0 ? station.site.PRINT.JOBWAITMS : pauseMs;
}
