#pragma once

#include <QString>

class Station;

// Process entry of the station: application object, title, settings, then StartStation.
int RunStation(int argc, char* argv[]);

// LIS.INI, then the station's identity: SystemCode "A", OperatorName "GUEST".
void InitStationDefaults(Station& station);

// Display conventions, Login.INI and the health file, the single-instance check, the data
// module, the connection, the reader configuration and the main window, all inside one guard
// that reports "初始化失败！" with the error's message; then the event loop until the main window
// closes (an error escaping it is logged, not reported as a failed start). A stop signal
// (SIGTERM, SIGINT) sets station.stopRequested and closes the main window. True when the main
// window ran or a stop was asked for while starting; false when the station could not start or
// its event loop failed.
bool StartStation(Station& station);

// The station's version, as the project's build gives it.
QString StationVersion();

// Dates in the user interface read like 2024.01.31.
inline const char* DisplayDateFormat() {
    return "yyyy.MM.dd";
}
