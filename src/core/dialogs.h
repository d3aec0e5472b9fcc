#pragma once

#include <QString>

// Kinds of a message box: 0 warning, 1 error, 2 information, anything else no icon.
enum BoxKind { BoxWarning = 0, BoxError = 1, BoxInformation = 2, BoxPlain = 3 };

// The one seam through which the station shows modal boxes and the error dialog. The program
// installs the widget implementation (station_gui); tests install a recording one.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal box with one OK button.
    virtual void showBox(const QString& caption, const QString& text, int kind) = 0;
    // The detailed error dialog (title, short message, details).
    virtual void showErrorDialog(const QString& title, const QString& text,
                                 const QString& details) = 0;
    // True while a box or the error dialog is open. Timers that would open another box (the
    // keep-alive, the kiosk's polling) skip their tick meanwhile, so boxes never nest.
    virtual bool isShowingBox() const { return false; }
};
