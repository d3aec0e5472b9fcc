#pragma once

// What the screenshot tools (lis-screens, lis-kiosk-screens, lis-item-status-screens,
// lis-desk-screens) share: letting a window settle before it is grabbed, and the program
// itself: one FOLDER argument, the folder made, the pictures rendered into it and where they
// went reported. Each tool only says what it renders.

#include "core/station_error.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTextStream>
#include <QThread>
#include <QWidget>
#include <functional>

namespace screens {

// Runs the event loop for rounds short pauses so a shown window has laid out and painted
// before it is grabbed.
inline void settle(int rounds = 10, int pauseMs = 10) {
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QThread::msleep(pauseMs);
    }
}

// Grabs the widget into the file; false when it could not be written.
inline bool save(QWidget& widget, const QString& file) {
    return widget.grab().save(file);
}

// The whole program: exits with 2 on a wrong command line, 1 when a picture could not be made
// or saved (render returned false or raised StationError), 0 otherwise. The folder handed to
// render is absolute, so render may change the current folder.
inline int run(int argc, char* argv[], const char* tool,
               const std::function<bool(const QDir& out)>& render) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: " << tool << " FOLDER\n";
        return 2;
    }
    const QDir out(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    out.mkpath(QStringLiteral("."));
    bool ok = false;
    try {
        ok = render(out);
    } catch (const StationError& e) {
        QTextStream(stderr) << tool << ": " << e.message() << "\n";
    }
    QTextStream(stdout) << (ok ? "saved in " : "could not save in ") << out.absolutePath() << "\n";
    return ok ? 0 : 1;
}

} // namespace screens
