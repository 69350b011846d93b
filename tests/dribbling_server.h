#pragma once

// A loopback HTTP server that answers every request with a status line, an
// announced length and a first piece of the body, then dribbles one more
// line every interval and never finishes: a slow provider. It notes when the
// client closes its end, which plain scripted answers cannot tell.
//
// Thread affinity: the test's thread, whose event loop must run.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

namespace orvia::testing {

class DribblingServer : public QObject {
public:
    DribblingServer(QByteArray head, QByteArray line, std::chrono::milliseconds interval)
        : m_head(std::move(head))
        , m_line(std::move(line))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &DribblingServer::accept);
        connect(&m_dribble, &QTimer::timeout, this, [this] {
            for (QTcpSocket* socket : std::as_const(m_sockets))
                socket->write(m_line);
        });
        m_dribble.start(interval);
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int requests() const { return m_requests; }
    int closedByClient() const { return m_closedByClient; }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_pending += socket->readAll();
                if (!m_pending.contains("\r\n\r\n"))
                    return;
                m_pending.clear();
                ++m_requests;
                socket->write(m_head);
                m_sockets.append(socket);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                ++m_closedByClient;
                m_sockets.removeAll(socket);
                socket->deleteLater();
            });
        }
    }

    QTcpServer m_server;
    QTimer m_dribble;
    QByteArray m_head;
    QByteArray m_line;
    QByteArray m_pending;
    QList<QTcpSocket*> m_sockets;
    int m_requests = 0;
    int m_closedByClient = 0;
};

} // namespace orvia::testing
