#pragma once

// systemd's end of the notification protocol, for tests: a datagram socket at a path given to
// the station as NOTIFY_SOCKET, and the notices (READY=1, WATCHDOG=1, ...) read from it with the
// moment each arrived.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

struct Notice {
    qint64 atMs;     // since the socket was opened
    QByteArray text; // one line of the datagram, e.g. "WATCHDOG=1"
};

class NotifySocket {
public:
    explicit NotifySocket(const QString& path) : m_path(path) {
        m_clock.start();
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= static_cast<int>(sizeof(address.sun_path)))
            return;
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        // A station running as another user (the compositor test) may send too.
        ::chmod(name.constData(), 0666);
    }
    ~NotifySocket() {
        if (m_fd >= 0) {
            ::close(m_fd);
            QFile::remove(m_path);
        }
    }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    qint64 now() const { return m_clock.elapsed(); }

    // Every notice that arrives within the next `ms` milliseconds.
    QList<Notice> collect(int ms) {
        QList<Notice> notices;
        const qint64 end = now() + ms;
        for (qint64 left = ms; left > 0; left = end - now())
            receiveOne(static_cast<int>(left), notices);
        return notices;
    }

    // Notices until one equals `wanted` (included) or `ms` milliseconds have passed.
    QList<Notice> collectUntil(const QByteArray& wanted, int ms) {
        QList<Notice> notices;
        const qint64 end = now() + ms;
        for (qint64 left = ms; left > 0; left = end - now()) {
            receiveOne(static_cast<int>(left), notices);
            if (!notices.isEmpty() && notices.last().text == wanted)
                break;
        }
        return notices;
    }

    // Drops whatever is queued.
    void drain() {
        QList<Notice> dropped;
        int before = -1;
        while (dropped.size() != before) {
            before = dropped.size();
            receiveOne(0, dropped);
        }
    }

private:
    void receiveOne(int ms, QList<Notice>& notices) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return;
        const qint64 at = now();
        for (const QByteArray& line : QByteArray(buffer, static_cast<int>(n)).split('\n')) {
            if (!line.isEmpty())
                notices.append({at, line});
        }
    }

    QString m_path;
    int m_fd = -1;
    QElapsedTimer m_clock;
};
