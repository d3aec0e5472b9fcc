#pragma once

#include "core/dialogs.h"

class Station;
class StationPrinter;
class TfrmDB;

// The production dialogs: real modal boxes, and the error dialog with saving and printing once
// the data module and the printer exist.
class WidgetDialogs : public Dialogs {
public:
    explicit WidgetDialogs(Station& station) : m_station(station) {}

    void attach(TfrmDB* db, StationPrinter* printer) {
        m_db = db;
        m_printer = printer;
    }

    void showBox(const QString& caption, const QString& text, int kind) override;
    void showErrorDialog(const QString& title, const QString& text,
                         const QString& details) override;

private:
    Station& m_station;
    TfrmDB* m_db = nullptr;
    StationPrinter* m_printer = nullptr;
};
