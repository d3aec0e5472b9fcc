/*
 * Wraps an operation in a catch-all that turns any exception into a reported text and a false
 * result; the station overload reports through an error box.
 */
#include "messages/run_reported.h"

#include "core/error_text.h"
#include "messages/message_helpers.h"

bool RunReported(const std::function<void()>& operation,
                 const std::function<void(const QString& text)>& report) {
    try {
        operation();
        return true;
    } catch (...) {
        report(ErrorText(std::current_exception()));
        return false;
    }
}

bool RunReported(Station& station, const std::function<void()>& operation) {
    return RunReported(operation, [&station](const QString& text) { ErrorBox(station, text); });
}
