#pragma once

#include <QString>
#include <exception>

// The text of a failure as the station shows it: a StationError's message, another standard
// exception's what() (in the local eight-bit encoding, as the runtime writes it), and for
// anything else a fixed text. Every catch site that shows or keeps a failure's text takes it
// from here.
QString ErrorText(const std::exception& error);
// The same for a caught exception (std::current_exception()); an empty pointer has no text.
QString ErrorText(const std::exception_ptr& error);

// The text of a failure that is no standard exception.
QString UnknownErrorText();
