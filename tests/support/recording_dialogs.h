#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records every box instead of showing it. An optional hook runs when a box "opens", so a test
// can do what a user (or a timer) would do while the box is up.
class RecordingDialogs : public Dialogs {
public:
    struct Box {
        QString caption;
        QString text;
        int kind = -1;
        bool errorDialog = false;
        QString details;
    };

    void showBox(const QString& caption, const QString& text, int kind) override {
        boxes.append({caption, text, kind, false, {}});
        if (onShow)
            onShow(boxes.last());
    }
    void showErrorDialog(const QString& title, const QString& text,
                         const QString& details) override {
        boxes.append({title, text, BoxError, true, details});
        if (onShow)
            onShow(boxes.last());
    }

    // The text of every box so far, in order.
    QStringList texts() const {
        QStringList result;
        for (const Box& box : boxes)
            result.append(box.text);
        return result;
    }

    QList<Box> boxes;
    std::function<void(const Box&)> onShow;
};
