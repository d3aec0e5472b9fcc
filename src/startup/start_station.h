#pragma once

class Station;

// Process entry of the station: application object, title, settings, then StartStation.
int RunStation(int argc, char* argv[]);

// LIS.INI, then the station's identity: SystemCode "A", OperatorName "GUEST".
void InitStationDefaults(Station& station);

// Display conventions, Login.INI, the single-instance check, the data module, the connection,
// the reader configuration and the main window with its event loop, all inside one guard
// that reports "初始化失败！" with the error's message. True when the main window ran; false
// when the station could not start.
bool StartStation(Station& station);

// Dates in the user interface read like 2024.01.31.
inline const char* DisplayDateFormat() {
    return "yyyy.MM.dd";
}
