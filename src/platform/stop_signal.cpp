/*
 * Turns SIGTERM and SIGINT into a flag that can be read at any time and into a Qt signal on the
 * owning thread. The handler sets stopArrived and writes a byte into a pipe watched by a socket
 * notifier, and drain empties the pipe and emits received. The pipe, the saved handlers and the
 * flag live at file scope.
 */
#include "platform/stop_signal.h"

#include <QSocketNotifier>

#include <csignal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

volatile std::sig_atomic_t stopArrived = 0;

#ifdef Q_OS_UNIX
int wakePipe[2] = {-1, -1};
struct sigaction previousTerm;
struct sigaction previousInt;

extern "C" void onStopSignal(int) {
    stopArrived = 1;
    // write can change errno, so it is saved and restored for the code the signal interrupted.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing else can go wrong that a handler could mend.
    if (::write(wakePipe[1], &byte, 1) < 0) {
    }
    errno = savedErrno;
}

bool makePipe() {
    if (::pipe(wakePipe) != 0)
        return false;
    // Non-blocking lets the handler never stall on a full pipe and lets drain's read loop end once
    // the pipe is empty; close-on-exec keeps the pipe out of started programs.
    for (int fd : wakePipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}
#endif

} // namespace

StopSignal::StopSignal(QObject* parent) : QObject(parent) {
    stopArrived = 0;
#ifdef Q_OS_UNIX
    if (!makePipe())
        return;
    m_notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignal::drain);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
    m_installed = true;
#endif
}

StopSignal::~StopSignal() {
#ifdef Q_OS_UNIX
    if (!m_installed)
        return;
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int& fd : wakePipe) {
        ::close(fd);
        fd = -1;
    }
#endif
}

bool StopSignal::arrived() {
    return stopArrived != 0;
}

void StopSignal::drain() {
#ifdef Q_OS_UNIX
    char bytes[64];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    Q_EMIT received();
}
