#pragma once

#include "core/dialogs.h"

class Station;
class StationPrinter;
class TfrmDB;

// The production dialogs: real modal boxes, and the error dialog with saving and printing once
// the data module and the printer exist. In the kiosk modes both close themselves after a time
// (messages/unattended_boxes.h).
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
    // True while one of this object's boxes or error dialogs is open.
    bool isShowingBox() const override { return m_openBoxes > 0; }

private:
    Station& m_station;
    TfrmDB* m_db = nullptr;
    StationPrinter* m_printer = nullptr;
    int m_openBoxes = 0;
};
