#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records every box instead of showing it. An optional hook runs when a box "opens", so a test
// can do what a user (or a timer) would do while the box is up; meanwhile isShowingBox() is
// true, as it is while a real box is open. A test sets showingBox to stand for a box that some
// other part opened and that is still up.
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
        open(boxes.last());
    }
    void showErrorDialog(const QString& title, const QString& text,
                         const QString& details) override {
        boxes.append({title, text, BoxError, true, details});
        open(boxes.last());
    }
    bool isShowingBox() const override { return showingBox || m_open > 0; }

    // The text of every box so far, in order.
    QStringList texts() const {
        QStringList result;
        for (const Box& box : boxes)
            result.append(box.text);
        return result;
    }

    QList<Box> boxes;
    std::function<void(const Box&)> onShow;
    bool showingBox = false;
    // The most boxes that were open at once (2 or more: boxes were nested).
    int mostOpenAtOnce = 0;

private:
    void open(Box box) { // a copy: a nested box may move the list
        ++m_open;
        mostOpenAtOnce = qMax(mostOpenAtOnce, m_open);
        if (onShow)
            onShow(box);
        --m_open;
    }

    int m_open = 0;
};
