#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

// Drives a window that the code under test opens and then waits on (a modal dialog, or a main
// window running the application's loop). Every 10 ms it asks `find` for the window; the first
// time one is found, `act` runs on it once. The test records what `act` saw into variables and
// asserts after the call returns, never inside `act`.
//
// Whatever `act` does, the watch does not let the window hang the test: after `polls` polls
// (found or not) it closes every modal window and every visible top-level window, which ends
// the dialog's or the application's loop, and the call under test returns.
class WindowWatch : public QObject {
public:
    using Find = std::function<QWidget*()>;
    using Act = std::function<void(QWidget*)>;

    WindowWatch(Find find, Act act, int polls = 500)
        : m_find(std::move(find)), m_act(std::move(act)), m_pollsLeft(polls) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    // The modal window on top, as `find` for a dialog.
    static QWidget* activeModal() { return QApplication::activeModalWidget(); }

    // A finder for the modal window of class T.
    template <class T> static Find modal() {
        return [] { return qobject_cast<T*>(QApplication::activeModalWidget()); };
    }

    bool acted() const { return m_acted; }
    // True when the watch had to close windows itself.
    bool forcedClose() const { return m_forced; }

private:
    void poll() {
        if (!m_acted) {
            if (QWidget* window = m_find()) {
                m_acted = true;
                m_act(window);
            }
        }
        if (--m_pollsLeft > 0)
            return;
        m_timer.stop();
        closeEverything();
    }

    void closeEverything() {
        for (int guard = 0; guard < 20; ++guard) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            m_forced = true;
            modal->close();
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible()) {
                m_forced = true;
                w->close();
            }
        }
    }

    Find m_find;
    Act m_act;
    int m_pollsLeft;
    bool m_acted = false;
    bool m_forced = false;
    QTimer m_timer;
};
