// An HTTP server inside a test on 127.0.0.1: canned replies by request target, the requests it read.
// Not a web server: one reply per request, no keep-alive bookkeeping beyond what Qt's client needs.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>

// Serves canned replies by path; remembers every request it read.
class CannedServer : public QObject
{
public:
    CannedServer()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
        });
    }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    quint16 port() const { return server_.serverPort(); }
    std::map<QByteArray, QByteArray> replies; // first request line word 2 (the target) -> whole reply; "*" for any
    QList<QByteArray> requests;
    bool hold = false; // send headers of a long body and never finish it
    std::function<void()> onRequest; // after each request was read

private:
    void serve(QTcpSocket* s)
    {
        QByteArray& buffer = pending_[s];
        buffer += s->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const int lengthAt = buffer.toLower().indexOf("content-length: ");
        const int length = lengthAt >= 0 ? buffer.mid(lengthAt + 16, buffer.indexOf("\r\n", lengthAt) - lengthAt - 16).toInt() : 0;
        if (buffer.size() < end + 4 + length)
            return;
        requests << buffer;
        const QByteArray target = buffer.split(' ').value(1);
        buffer.clear();
        if (hold) {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\npartial");
            s->flush();
            if (onRequest)
                onRequest();
            return;
        }
        auto it = replies.find(target);
        if (it == replies.end())
            it = replies.find("*");
        s->write(it != replies.end() ? it->second : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
        s->flush();
    }
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

inline QByteArray ok(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

