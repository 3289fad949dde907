#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/remoting/HttpClientConnection.h"

using namespace Qt::StringLiterals;
using platform::remoting::HttpClientConnection;

namespace {

HttpClientConnection::Exchange exchange()
{
    HttpClientConnection::Exchange e;
    e.request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\nhi";
    return e;
}

// An answer's receiver starts the next exchange on the same connection and then waits in a nested
// event loop (a dialog, say). The second reply arrives with the end of the connection while the
// first answer is still on the stack; its receiver destroys the connection. Nothing of the
// connection may be touched after that.
TEST(HttpClientConnectionTest, AReceiverMayDestroyTheConnectionFromANestedEventLoop)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int requests = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QIODevice::readyRead, socket, [&requests, socket, buffer] {
            *buffer += socket->readAll();
            while (buffer->contains("\r\n\r\nhi")) {
                buffer->remove(0, buffer->indexOf("\r\n\r\nhi") + 6);
                if (++requests == 1) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none");
                } else {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\ntwo");
                    socket->disconnectFromHost();
                }
            }
        });
    });

    auto* connection = new HttpClientConnection({u"127.0.0.1"_s, server.serverPort(), false});
    QByteArray second;
    bool firstDone = false;
    connection->start(exchange(), [&](HttpClientConnection::Outcome) {
        connection->start(exchange(), [&](HttpClientConnection::Outcome outcome) {
            if (const auto* reply = std::get_if<HttpClientConnection::Reply>(&outcome))
                second = reply->body;
            delete connection;
            connection = nullptr;
        });
        QEventLoop nested;
        QTimer::singleShot(300, &nested, &QEventLoop::quit);
        nested.exec();
        firstDone = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstDone; }, 10'000));
    QTest::qWait(20);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(second, "two");
    EXPECT_EQ(requests, 2);
}

} // namespace
