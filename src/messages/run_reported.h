#pragma once

#include <QString>
#include <functional>

class Station;

// The one error guard of the station. It runs an operation; whatever it throws (a StationError,
// another standard exception, anything else) is caught, its text (ErrorText) is handed to the
// report, and the guard returns false. It returns true when the operation ran through.
// Use it where an exception must not travel further: in slots, timer ticks and event handlers,
// whose caller is Qt's event loop. Nothing is swallowed silently; a site where silence is meant
// catches StationError alone, so that a bad_alloc or a programming error still surfaces.
bool RunReported(const std::function<void()>& operation,
                 const std::function<void(const QString& text)>& report);

// The same, reported in an error box with the station's caption (ErrorBox).
bool RunReported(Station& station, const std::function<void()>& operation);
