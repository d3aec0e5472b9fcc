#pragma once

#include <QList>
#include <QString>
#include <functional>

// Kinds of a message box: 0 warning, 1 error, 2 information, anything else no icon.
enum BoxKind { BoxWarning = 0, BoxError = 1, BoxInformation = 2 };

// The one seam through which the station shows modal boxes and the error dialog. The program
// installs the widget implementation (station_gui); tests install RecordingDialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal box with one OK button.
    virtual void showBox(const QString& caption, const QString& text, int kind) = 0;
    // The detailed error dialog (title, short message, details).
    virtual void showErrorDialog(const QString& title, const QString& text,
                                 const QString& details) = 0;
};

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

    QList<Box> boxes;
    std::function<void(const Box&)> onShow;
};
