#pragma once

#include <QString>

class Station;
class TfrmDB;

// When the printer (a print spooler queue) did not finish a job or cannot print at all.

// The kiosk's message: short, for the message line and the item-status kiosk's prompt area.
QString PrinterFaultText();
// The same for the speech program, spaced like the kiosk's other sentences.
QString PrinterFaultSentence();

// Which printer and why, as the queue tells it now: "打印机Receipts：缺纸", or "打印机Receipts没有
// 打印完" when the queue names no reason. For the error log and the desk's box.
QString PrinterFaultDetail(const Station& station);

// Before printing: when the station prints through the spooler and its queue cannot print now
// (stopped, paper out, jammed, door open, offline, missing, no spooler), which printer and why
// ("打印机Receipts：缺纸"). Empty when it can print, or when the station does not print through
// the spooler. One question to the spooler.
QString PrinterNotReady(const Station& station);

// Records the fault like every other station error: the error log file and an error row.
// A record that cannot be written is passed over (the printer's fault is the news).
void RecordPrinterFault(Station& station, TfrmDB& db, const QString& detail);
