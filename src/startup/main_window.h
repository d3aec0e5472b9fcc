#pragma once

#include "startup/window_registry.h"

#include <QMainWindow>
#include <functional>

class QMdiArea;
class Station;

// The station's main window: an empty multiple-document frame that opens the one child window
// of the mode the settings choose (kiosk, item-status kiosk, or the staff desk after sign-in).
class TfrmMain final : public QMainWindow {
    Q_OBJECT
public:
    // The mode's windows, created by class name.
    struct ChildWindows {
        std::function<QWidget*()> kiosk;      // TfrmJY_ZZQD
        std::function<QWidget*()> desk;       // TFrmJY_SKQD
        std::function<QWidget*()> itemStatus; // TfrmJY_ZZQDNP
    };

    TfrmMain(Station& station, ChildWindows windows, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void RegisterWindowClasses();
    void OpenChildWindow(const QString& name);
    bool FindChildWindow(const QString& name) const;

    QMdiArea* mdiArea() const { return m_mdi; }
    const WindowRegistry& registry() const { return m_registry; }

Q_SIGNALS:
    // The desk mode wants a signed-in member before the desk opens: the receiver shows the
    // staff sign-in modally (a direct connection) and sets *signedIn to true when it closed with
    // OK. Without a receiver nobody signs in and the desk stays closed.
    void signInRequested(bool* signedIn);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* findChildByName(const QString& name) const;

    Station& m_station;
    ChildWindows m_windows;
    WindowRegistry m_registry;
    QMdiArea* m_mdi;
    bool m_shown = false;
};
