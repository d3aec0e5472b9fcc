/*
 * Claims a local-server name shared by every instance. acquire first connects to that name; if an
 * instance answers, acquire sends it "raise" and gives up. Otherwise it listens on the name and
 * emits raiseRequested for each connection it accepts.
 */
#include "platform/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), m_name(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    if (m_server)
        return true;
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        // Connecting and writing each get 500 ms; a holder that answers within that time is taken
        // as running.
        if (probe.waitForConnected(500)) {
            probe.write("raise\n");
            probe.waitForBytesWritten(500);
            probe.disconnectFromServer();
            return false;
        }
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // Nobody answered, so the name is left over from a station that ended abnormally.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            Q_EMIT raiseRequested();
        }
    });
    m_server = server;
    return true;
}
