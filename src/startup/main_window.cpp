/*
 * Builds the station's multiple-document frame and opens the one child window the kiosk settings
 * choose. The constructor sets up the frame and FormCreate maximises it; the first showEvent
 * defers FormShow through a zero timer, which registers the three factories and picks the child:
 * SFRGQD "Y" opens the desk, asking for sign-in unless RGQDDL is "N"; otherwise ZZQDSFNPFS "Y"
 * picks the item-status kiosk over the plain one. OpenChildWindow reuses a child found by object
 * name, or else creates one from the registry under "T" plus that name.
 */
#include "startup/main_window.h"

#include "core/station.h"
#include "core/station_error.h"
#include "messages/run_reported.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

TfrmMain::TfrmMain(Station& station, ChildWindows windows, QWidget* parent)
    : QMainWindow(parent), m_station(station), m_windows(std::move(windows)),
      m_mdi(new QMdiArea(this)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("检验取单"));
    // No system menu and no minimise or maximise boxes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(696, 480);
    setMenuBar(new QMenuBar(this));
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(m_mdi);
    FormCreate();
}

void TfrmMain::FormCreate() {
    // Kiosk modes cover the whole screen: no frame and no caption bar.
    if (m_station.kiosk.SFRGQD != QLatin1String("Y"))
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Without a window manager (a kiosk PC that runs only the station) nobody maximises the
    // window for us: take the screen's area ourselves.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    update();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent can come again whenever the window is shown anew; the flag keeps the mode choice,
    // and any sign-in it asks for, to the first show.
    if (m_shown)
        return;
    m_shown = true;
    // Run the mode choice once the frame is on screen, so the sign-in window opens over it.
    QTimer::singleShot(0, this, &TfrmMain::FormShow);
}

void TfrmMain::RegisterWindowClasses() {
    m_registry.registerClass(QStringLiteral("TfrmJY_ZZQD"), m_windows.kiosk);
    m_registry.registerClass(QStringLiteral("TFrmJY_SKQD"), m_windows.desk);
    m_registry.registerClass(QStringLiteral("TfrmJY_ZZQDNP"), m_windows.itemStatus);
}

void TfrmMain::FormShow() {
    RegisterWindowClasses();
    const KioskSettings& k = m_station.kiosk;
    if (k.SFRGQD == QLatin1String("Y")) {
        if (k.RGQDDL == QLatin1String("N")) {
            OpenChildWindow(QStringLiteral("frmJY_SKQD"));
        } else {
            bool signedIn = false;
            Q_EMIT signInRequested(&signedIn);
            // Sign-in refused, or no receiver set signedIn: the frame stays empty, with no child
            // window.
            if (signedIn)
                OpenChildWindow(QStringLiteral("frmJY_SKQD"));
        }
        return;
    }
    OpenChildWindow(k.ZZQDSFNPFS == QLatin1String("Y") ? QStringLiteral("frmJY_ZZQDNP")
                                                       : QStringLiteral("frmJY_ZZQD"));
}

QWidget* TfrmMain::findChildByName(const QString& name) const {
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    // Newest first and case-insensitive, so "FRMJY_ZZQD" finds a child named "frmJY_ZZQD".
    for (int i = windows.size() - 1; i >= 0; --i) {
        QWidget* widget = windows[i]->widget();
        if (widget && widget->objectName().toUpper() == name.toUpper())
            return widget;
    }
    return nullptr;
}

bool TfrmMain::FindChildWindow(const QString& name) const {
    return findChildByName(name) != nullptr;
}

void TfrmMain::OpenChildWindow(const QString& name) {
    // Painting is held off while the child is found or created; both branches turn it back on.
    setUpdatesEnabled(false);
    if (QWidget* existing = findChildByName(name)) {
        // A found child sits inside its MDI sub-window; when its parent is not one, nothing is
        // shown or activated.
        auto* sub = qobject_cast<QMdiSubWindow*>(existing->parentWidget());
        if (sub) {
            sub->showMaximized();
            m_mdi->setActiveSubWindow(sub);
        }
    } else {
        const QString className = QStringLiteral("T") + name;
        QString error;
        QWidget* window = nullptr;
        RunReported(
            [&] {
                if (!m_registry.isRegistered(className))
                    throw StationError(QStringLiteral("Class %1 not found").arg(className));
                window = m_registry.create(className);
                if (!window)
                    throw StationError(
                        QStringLiteral("Class %1 could not be created").arg(className));
            },
            [&error](const QString& text) { error = text; });
        if (window) {
            // The name set here is what findChildByName matches later, so a second call for it
            // reuses this window; a name the factory already set is kept.
            if (window->objectName().isEmpty())
                window->setObjectName(name);
            // Both the child and its sub-window are deleted on close, so the next OpenChildWindow
            // for that name creates a fresh one.
            window->setAttribute(Qt::WA_DeleteOnClose);
            // A window without a caption (the kiosk windows) gets a frameless sub-window.
            const Qt::WindowFlags flags = window->windowFlags() & Qt::FramelessWindowHint
                                              ? Qt::SubWindow | Qt::FramelessWindowHint
                                              : Qt::SubWindow;
            QMdiSubWindow* sub = m_mdi->addSubWindow(window, flags);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->showMaximized();
        } else {
            // Painting resumes before the modal error dialog, so the frame behind it is drawn.
            setUpdatesEnabled(true);
            m_station.dialogs->showErrorDialog(
                QStringLiteral("错误"), QStringLiteral("没有注册,请在TfrmMain.FormShow中注册!"),
                error);
        }
    }
    setUpdatesEnabled(true);
    update();
}
