#pragma once

#include <QString>

class Station;

// LIS.INI [ZZQD] into station.kiosk. Missing file, section or key: the default.
void ReadKioskSettings(Station& station);

// Login.INI [ICK], [YBJK], [TLJK], [PRINT], [HEALTH], [OTHER] into station.site, and the
// test-installation disclaimer csbb.ini in the current folder. A failure to write csbb.ini raises
// StationError.
void ReadSiteSettings(Station& station);

// A whole number as the settings read it: leading spaces passed over, an optional sign, then
// decimal digits, or hexadecimal after "0x" or "$"; defaultValue when the text is no whole
// number of 32 bits.
int ReadWholeNumber(const QString& text, int defaultValue);
