/*
 * Accepts connections on loopback, gathers each request until it is complete, records it and sends
 * the next queued answer unchanged. Work happens in socket signals, so the thread that owns the
 * object must run an event loop while a client waits. Queue the answers before the request
 * arrives: with none left the client gets a 500.
 */
#pragma once

// A small HTTP server on a loopback port of its own that gives the answers no real server gives
// on purpose (broken XML, a full disk, a huge answer), one queued answer per request, in order.

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class FakeServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    FakeServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { Accept(); });
    }

    QUrl Url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }

    // The next answer, whole: status line, headers and body.
    void Answer(const QByteArray& status, const QByteArray& type, const QByteArray& body,
                bool withLength = true)
    {
        QByteArray a = "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n";
        // Without the length the client can tell the end of the body only by the closing
        // connection.
        if (withLength)
            a += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        answers.append(a + "Connection: close\r\n\r\n" + body);
    }

    QList<Request> requests;

private:
    void Accept()
    {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            // The socket is also the context object, so the connection goes when the socket does.
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Read(s); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    void Read(QTcpSocket* s)
    {
        // A request may arrive in several pieces; each socket collects its own until the request
        // is whole.
        QByteArray& buffer = pending[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting at the line feed leaves a carriage return on the line, which trimmed() takes
        // off the length.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        qsizetype length = 0;
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n": with headers ending at 100 and a body of 20,
        // nothing is answered before 124 bytes are there.
        if (buffer.size() < end + 4 + length)
            return;
        const QList<QByteArray> first = lines.first().split(' ');
        requests.append({first.value(0), first.value(1), buffer.mid(end + 4, length)});
        // `buffer` refers into this hash and is gone after the removal, so the request is copied
        // out first.
        pending.remove(s);
        s->write(answers.isEmpty() ? QByteArray("HTTP/1.1 500 No answer\r\nContent-Length: "
                                                "0\r\nConnection: close\r\n\r\n")
                                   : answers.takeFirst());
        // Closes after the written bytes have gone out.
        s->disconnectFromHost();
    }

    QTcpServer server;
    QList<QByteArray> answers;
    QHash<QTcpSocket*, QByteArray> pending;
};

inline const QByteArray Xml = "application/xml; charset=utf-8";

// Nothing is escaped or quoted here: pass the etag with its quotes, already fit for XML.
inline QByteArray Member(const QByteArray& href, const QByteArray& etag)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
           "</d:response>";
}

// Declares the prefix "d" that the output of Member relies on.
inline QByteArray Multistatus(const QByteArray& inner)
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">" + inner + "</d:multistatus>";
}
