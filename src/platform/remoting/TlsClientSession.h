#pragma once

#include <memory>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct ssl_ctx_st;
struct ssl_st;
struct bio_st;

namespace platform::remoting {

// The client side of one TLS session, on OpenSSL, with no socket of its own: the connection hands it
// what the socket read and writes out what it produced. That way the handshake's last flight and
// the first request leave in one write, and every connection shares one context (its CAs decoded
// once) instead of building its own.
//
// The peer is always verified: its chain against the context's CAs, and its name against the host
// (the IP address for a literal, the DNS name otherwise, which is also sent as SNI).
class TlsClientSession final
{
public:
    enum class State {
        Handshaking,
        Open,
        Closed, // the peer sent its close_notify
        Failed,
    };
    enum class Fault {
        None,
        Certificate, // the peer's certificate was checked and refused
        Protocol, // no TLS handshake could be made, or the peer broke the protocol
    };

    TlsClientSession(std::shared_ptr<ssl_ctx_st> context, const QString& host);
    ~TlsClientSession();
    TlsClientSession(const TlsClientSession&) = delete;
    TlsClientSession& operator=(const TlsClientSession&) = delete;

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] Fault fault() const { return m_fault; }
    [[nodiscard]] const QString& error() const { return m_error; }

    // Bytes read from the socket.
    void receive(QByteArrayView encrypted);
    // Takes the handshake as far as what was received allows; the state says where it got.
    State handshake();
    // Decrypts into `buffer` what was received; 0 when nothing is readable now (the state then says
    // whether more can come).
    qsizetype read(char* buffer, qsizetype size);
    // Whether received bytes are still waiting to be decrypted.
    [[nodiscard]] bool hasUnreadInput() const;
    // Encrypts `plain` for sending; only once open.
    bool write(QByteArrayView plain);
    // Queues the close_notify for sending.
    void close();
    // What is to be written to the socket now (records, alerts, handshake messages), taken away.
    [[nodiscard]] QByteArray takeOutgoing();

private:
    void failed(int sslError);

    std::shared_ptr<ssl_ctx_st> m_context;
    ssl_st* m_ssl = nullptr;
    bio_st* m_in = nullptr; // owned by m_ssl
    bio_st* m_out = nullptr; // owned by m_ssl
    State m_state = State::Handshaking;
    Fault m_fault = Fault::None;
    QString m_error;
};

} // namespace platform::remoting
