#include "LocalManifestServer.h"

#include <QSslServer>

LocalManifestServer::LocalManifestServer(std::optional<QSslConfiguration> tls)
    : m_tls(tls.has_value())
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // The lambda's context is m_server itself, so it stops with the server; the loop drains every
    // connection queued since the last signal, not just one.
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(),
                     [this] {
                         while (QTcpSocket *socket = m_server->nextPendingConnection())
                             accept(socket);
                     });
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("Cannot listen on 127.0.0.1");
}

QString LocalManifestServer::address() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_server->serverPort());
}

void LocalManifestServer::answer(Answer answer)
{
    m_answer = std::move(answer);
}

void LocalManifestServer::release(Answer answer)
{
    m_holding = false;
    m_answer = std::move(answer);
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_held)) {
        // QPointer turns null once a held socket was deleted, so such sockets are skipped instead
        // of written to.
        if (socket)
            send(socket, m_answer);
    }
    m_held.clear();
}

void LocalManifestServer::accept(QTcpSocket *socket)
{
    socket->setParent(m_server.get());
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        request->append(socket->readAll());
        if (!request->contains("\r\n\r\n") || request->isEmpty())
            return;
        ++m_requestCount;
        // For "GET /m.json HTTP/1.1\r\n..." the second space-separated piece is "/m.json"; a head
        // without a space gives an empty path.
        m_lastPath = QString::fromLatin1(request->split(' ').value(1));
        // Cleared so that a further request on the same connection is read from its own start.
        request->clear();
        if (m_holding)
            m_held.append(socket);
        else
            send(socket, m_answer);
    });
}

void LocalManifestServer::send(QTcpSocket *socket, const Answer &answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n"
        + "Content-Type: application/json\r\nConnection: close\r\n";
    head += answer.headers;
    if (answer.sendsLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    socket->write(head + "\r\n" + answer.body);
    socket->disconnectFromHost();
}
