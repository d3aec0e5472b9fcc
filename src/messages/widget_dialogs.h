#pragma once

#include "messages/dialogs.h"

// The production dialogs: real modal boxes.
class WidgetDialogs : public Dialogs {
public:
    void showBox(const QString& caption, const QString& text, int kind) override;
    void showErrorDialog(const QString& title, const QString& text,
                         const QString& details) override;
};
