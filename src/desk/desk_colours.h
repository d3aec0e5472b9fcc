#pragma once

#include <QColor>
#include <QString>

// Colours of the desk's report list.

// Background of a list row by the first character of its report status JGZT00: "1", "2", "4",
// "5" red; "6" the audited pink (255, 128, 192); "8", "9" lime. Anything else, or an empty
// status, gives an invalid colour: the grid keeps its own.
QColor StatusColour(const QString& status);

// Colour of a patient's name cell from BGYSZ0, "red,green,blue". The parts are taken one after
// the other: red before the first comma, green up to the next comma (trimmed), blue the rest. A
// part that is no valid whole number counts as 255; every part is taken modulo 256 (a negative
// one wraps into 0..255). So a text without commas is red 255, green 255 and the whole text as
// blue. An empty text gives an invalid colour: no name colour.
QColor NameColour(const QString& bgysz0);
