#pragma once

class Station;

// True when the station's jobs go to the print spooler: no PDF folder is set (Login.INI
// [PRINT] PDFDIR) and the station is not a Windows one (which prints through QPrinter).
bool PrintsThroughSpooler(const Station& station);

// How long one spooler job may take to finish: [PRINT] JOBWAITMS when set, else `pauseMs`, the
// pause the kiosk makes for that print anyway.
int SpoolerJobBoundMs(const Station& station, int pauseMs);
