#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

// An update server of the test's own on 127.0.0.1: plain HTTP, or HTTPS with the given
// certificate. Each request gets the answer set last, or none while it holds its answers.
class LocalManifestServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        // Without a Content-Length the body ends when the connection closes.
        bool sendsLength = true;
        // Further header lines, each ending in "\r\n".
        QByteArray headers;
    };

    explicit LocalManifestServer(std::optional<QSslConfiguration> tls = std::nullopt);

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QString address() const;
    void answer(Answer answer);
    // Requests from now on wait for release().
    void hold() { m_holding = true; }
    void release(Answer answer);
    int requestCount() const { return m_requestCount; }
    QString lastPath() const { return m_lastPath; }

private:
    void accept(QTcpSocket *socket);
    void send(QTcpSocket *socket, const Answer &answer);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls;
    Answer m_answer;
    bool m_holding = false;
    QList<QPointer<QTcpSocket>> m_held;
    int m_requestCount = 0;
    QString m_lastPath;
};
