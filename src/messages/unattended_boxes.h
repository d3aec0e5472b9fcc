#pragma once

#include <QFont>
#include <QString>

class QDialog;
class Station;

// At a kiosk nobody may be there to press OK. In both kiosk modes (LIS.INI [ZZQD] SFRGQD not
// "Y") every box and the error dialog close themselves after [ZZQD] CWKXSSJ seconds; the staff
// desk's boxes wait for the person at the desk.

// Milliseconds until a box closes itself: 0 at the staff desk.
int UnattendedBoxTimeoutMs(const Station& station);

// At a kiosk: closes the dialog (as its OK button would) once the time is up, and writes the
// box's caption and text to the program's error output, where the service manager keeps them,
// since at an unattended kiosk nobody may have read the box. At the desk: nothing.
void CloseByItselfAtKiosk(const Station& station, QDialog& dialog, const QString& caption,
                          const QString& text);

// The type of the station's message boxes: 宋体, large enough to be read from a step away.
QFont MessageBoxFont();
