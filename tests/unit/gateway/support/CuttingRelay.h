#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace gateway::testing {

// A TCP relay on 127.0.0.1 between the app and the stand-in gateway. Bytes pass unchanged both ways,
// TLS included, until a test asks it to cut the next reply: the first bytes the gateway sends after
// that are dropped and both connections are closed, as when the network fails after the request went
// out and before its answer came back.
class CuttingRelay final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CuttingRelay)

public:
    explicit CuttingRelay(const QUrl& gateway);
    ~CuttingRelay() override;

    [[nodiscard]] bool listening() const { return m_server.isListening(); }
    // The gateway's address with the relay's port.
    [[nodiscard]] QUrl url() const;

    void cutNextReply() { m_cutArmed = true; }
    [[nodiscard]] int cuts() const { return m_cuts; }

private:
    void accept();

    QTcpServer m_server;
    QUrl m_gateway;
    bool m_cutArmed = false;
    int m_cuts = 0;
};

} // namespace gateway::testing
