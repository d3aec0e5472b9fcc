#pragma once

#include "printing/receipt_report.h"

#include <QString>

// The made-up receipt row the preview prints a layout with, when no database is asked.
LayoutDataSet SampleReceiptRow();

// The made-up row with values taken from a small UTF-8 file of NAME=VALUE lines: NAME a column
// of the receipt view (in any case; an unknown one is added), VALUE the rest of the line, where
// "\n" stands for a line break and "\\" for a backslash. Blank lines and lines starting with "#"
// are passed over. Raises StationError with the reason (file and line) when the file cannot be
// read, is not UTF-8, or holds a line without "=".
LayoutDataSet SampleReceiptRowFromFile(const QString& path);
