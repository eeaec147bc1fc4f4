#include "fakepresenceservice.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>

namespace {

const QByteArray queryPrefix = "http://wpa.qq.com/pa?p=1:";
const QByteArray querySuffix = ":1";
const QByteArray imagePrefix = "http://pub.idqqimg.com/"; // every path there is an image

QByteArray redirectTo(const QByteArray& location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A throwaway certificate for both service hosts, valid 2000-2100, and its key: the service's https
// side is trusted by the test process only.
const QByteArray certificate = "-----BEGIN CERTIFICATE-----\n"
                               "MIIBfzCCASWgAwIBAgIBATAKBggqhkjOPQQDAjAaMRgwFgYDVQQDDA9wdWIuaWRx\n"
                               "cWltZy5jb20wIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBoxGDAW\n"
                               "BgNVBAMMD3B1Yi5pZHFxaW1nLmNvbTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IA\n"
                               "BNvwOZXVC4sVgWsczOw0vvrAWtxZqKMaCuIg0K4/SyGfmQX2pPlTZAa2U7FN+xmb\n"
                               "sqxmr8G3wOF3FiHiE2PF8DCjWjBYMCYGA1UdEQQfMB2CD3B1Yi5pZHFxaW1nLmNv\n"
                               "bYIKd3BhLnFxLmNvbTAPBgNVHRMBAf8EBTADAQH/MB0GA1UdDgQWBBTClwkrqMnG\n"
                               "4GkoVNOLBJ4v26F0TzAKBggqhkjOPQQDAgNIADBFAiEAuHyvRDBEujvJRXVu54xm\n"
                               "9rH4EUBUzdx8m1PgyBgej9gCIEzo+R9L20yNfdhCDm6X2i6+LBRt6gUhJ46xcUec\n"
                               "7YZl\n"
                               "-----END CERTIFICATE-----\n";
const QByteArray privateKey = "-----BEGIN PRIVATE KEY-----\n"
                              "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgKmYHYnHijzmtROfs\n"
                              "wggU4wRiGXL61+Aml6b/F3yiMauhRANCAATb8DmV1QuLFYFrHMzsNL76wFrcWaij\n"
                              "GgriINCuP0shn5kF9qT5U2QGtlOxTfsZm7KsZq/Bt8DhdxYh4hNjxfAw\n"
                              "-----END PRIVATE KEY-----\n";

// Every connection is a QSslSocket, plain until a CONNECT turns it into a tunnel.
class TunnellingServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

} // namespace

const QByteArray FakePresenceService::offlineImageAddress = "http://pub.idqqimg.com/qq_offline.gif";

qint64 FakePresenceService::now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

FakePresenceService::FakePresenceService(QObject* parent)
    : QObject(parent)
    , m_server(new TunnellingServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakePresenceService::accept);
}

bool FakePresenceService::start()
{
    return m_server->listen(QHostAddress::LocalHost);
}

QByteArray FakePresenceService::proxyUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_server->serverPort());
}

void FakePresenceService::useAsProxy() const
{
    // https too, so that no redirect to https leaves the machine whatever the environment says.
    qputenv("http_proxy", proxyUrl());
    qputenv("https_proxy", proxyUrl());
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(QSslCertificate(certificate));
    QSslConfiguration::setDefaultConfiguration(trusting);
}

QProcessEnvironment FakePresenceService::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("http_proxy"), QString::fromLatin1(proxyUrl()));
    env.remove(QStringLiteral("no_proxy"));
    env.remove(QStringLiteral("NO_PROXY"));
    return env;
}

void FakePresenceService::onNextQuery(const QObject* context, const std::function<void()>& action)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &FakePresenceService::queryReceived, context, [connection, action] {
        disconnect(*connection);
        action();
    });
}

QList<FakePresenceService::Request> FakePresenceService::queries() const
{
    QList<Request> queries;
    std::copy_if(m_requests.cbegin(), m_requests.cend(), std::back_inserter(queries),
                 [](const Request& request) { return request.target.startsWith(queryPrefix); });
    return queries;
}

QStringList FakePresenceService::queriedNumbers() const
{
    QStringList numbers;
    for (const Request& query : queries())
        numbers << numberOfQuery(query.target);
    return numbers;
}

QString FakePresenceService::numberOfQuery(const QByteArray& target)
{
    QByteArray number = target.mid(queryPrefix.size());
    if (number.endsWith(querySuffix))
        number.chop(querySuffix.size());
    return QString::fromUtf8(QByteArray::fromPercentEncoding(number));
}

void FakePresenceService::accept()
{
    while (auto* socket = static_cast<QSslSocket*>(m_server->nextPendingConnection())) {
        struct Connection
        {
            QByteArray received;
            QByteArray tunnelledTo; // the "https://host" of a tunnel, once the CONNECT is answered
        };
        auto connection = std::make_shared<Connection>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
            QByteArray& received = connection->received;
            const bool headerWasComplete = received.contains("\r\n\r\n");
            received.append(socket->readAll());
            if (headerWasComplete || !received.contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
            const QByteArray target = requestLine.value(1);
            if (!connection->tunnelledTo.isEmpty()) {
                // Whatever is asked for over https is sent down to the online image over http.
                m_requests.append({connection->tunnelledTo + target, now()});
                respond(socket, redirectTo("http://pub.idqqimg.com/qq_online.gif"));
            } else if (requestLine.value(0) == "CONNECT") {
                m_requests.append({target, now()});
                received.clear(); // the next request comes through the tunnel
                connection->tunnelledTo = "https://" + target.left(target.lastIndexOf(':'));
                socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
                socket->setLocalCertificate(QSslCertificate(certificate));
                socket->setPrivateKey(QSslKey(privateKey, QSsl::Ec));
                socket->startServerEncryption();
            } else {
                handleRequest(socket, target);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakePresenceService::handleRequest(QTcpSocket* socket, const QByteArray& target)
{
    m_requests.append({target, now()});

    if (target.startsWith(queryPrefix)) {
        const QString number = numberOfQuery(target);
        emit queryReceived(number);
        answerQuery(socket, m_answers.value(number, m_defaultAnswer));
    } else if (target == imagePrefix + "endless.gif") {
        stream(socket);
    } else if (target.startsWith(imagePrefix)) {
        const QByteArray gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
        respond(socket, "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
                            QByteArray::number(gif.size()) + "\r\nConnection: close\r\n\r\n" + gif);
    } else {
        respond(socket, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
}

void FakePresenceService::answerQuery(QTcpSocket* socket, const Behaviour& behaviour)
{
    QByteArray response;
    switch (behaviour.answer) {
    case Answer::Online:
        response = redirectTo("http://pub.idqqimg.com/qq_online.gif");
        break;
    case Answer::Offline:
        response = redirectTo(offlineImageAddress);
        break;
    case Answer::Redirect:
        response = redirectTo(behaviour.location);
        break;
    case Answer::ErrorStatus: {
        // An error page longer than a browser reads of a body.
        const QByteArray page(128 * 1024, 'E');
        response =
            "HTTP/1.1 500 Internal Server Error\r\nContent-Length: " + QByteArray::number(page.size()) +
            "\r\nConnection: close\r\n\r\n" + page;
        break;
    }
    case Answer::DropConnection:
        socket->abort();
        return;
    case Answer::NoAnswer:
        return;
    case Answer::Trickle:
        trickle(socket, redirectTo("http://pub.idqqimg.com/qq_online.gif"));
        return;
    }
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(behaviour.delayMs, Qt::PreciseTimer, this, [guarded, response] {
        if (guarded)
            respond(guarded, response);
    });
}

void FakePresenceService::stream(QTcpSocket* socket)
{
    constexpr qint64 announced = 1024 * 1024 * 1024;
    const QByteArray chunk(64 * 1024, 'G');
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
                  QByteArray::number(announced) + "\r\n\r\n");
    auto sent = std::make_shared<qint64>(0);
    const auto refill = [this, socket, chunk, sent] {
        // Only a chunk waits in this process: the rest is sent as fast as the reader takes it.
        while (socket->bytesToWrite() < chunk.size() && *sent < announced) {
            socket->write(chunk);
            *sent += chunk.size();
            m_streamedBytes += chunk.size();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, refill);
    refill();
}

void FakePresenceService::trickle(QTcpSocket* socket, const QByteArray& response)
{
    auto* clock = new QTimer(socket);
    connect(clock, &QTimer::timeout, socket, [socket, clock, response, next = qsizetype(0)]() mutable {
        socket->write(response.mid(next++, 1));
        if (next == response.size()) {
            clock->stop();
            socket->disconnectFromHost();
        }
    });
    clock->start(1000);
}

void FakePresenceService::respond(QTcpSocket* socket, const QByteArray& response)
{
    socket->write(response);
    socket->disconnectFromHost();
}
