/*
 * Turns any caught failure into display text: a StationError's own message first, then what() of
 * other standard exceptions, then a fixed text.
 */
#include "core/error_text.h"

#include "core/station_error.h"

using namespace Qt::StringLiterals;

QString ErrorText(const std::exception& error) {
    if (const auto* stationError = dynamic_cast<const StationError*>(&error))
        return stationError->message();
    return QString::fromLocal8Bit(error.what());
}

QString ErrorText(const std::exception_ptr& error) {
    if (!error)
        return QString();
    try {
        // Rethrowing is the only way to reach the object an exception_ptr holds.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return ErrorText(e);
    } catch (...) {
        return UnknownErrorText();
    }
}

QString UnknownErrorText() {
    return u"未知错误"_s;
}
