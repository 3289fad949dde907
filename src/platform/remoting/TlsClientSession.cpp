#include "platform/remoting/TlsClientSession.h"

#include <limits>

#include <QHostAddress>
#include <QUrl>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

using namespace Qt::StringLiterals;

namespace platform::remoting {

namespace {

// The reason of the error OpenSSL queued last on this thread, or `fallback`.
QString lastReason(const QString& fallback)
{
    const unsigned long code = ERR_peek_last_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    return reason ? QString::fromLatin1(reason) : fallback;
}

} // namespace

TlsClientSession::TlsClientSession(std::shared_ptr<ssl_ctx_st> context, const QString& host)
    : m_context(std::move(context))
{
    if (m_context)
        m_ssl = SSL_new(m_context.get());
    if (m_ssl) {
        m_in = BIO_new(BIO_s_mem());
        m_out = BIO_new(BIO_s_mem());
    }
    if (!m_ssl || !m_in || !m_out) {
        BIO_free(m_in);
        BIO_free(m_out);
        m_in = m_out = nullptr;
        m_state = State::Failed;
        m_fault = Fault::Protocol;
        m_error = u"no TLS session could be made"_s;
        return;
    }
    // An empty input is "more to come", not the end of the stream: the socket says when it ends.
    BIO_set_mem_eof_return(m_in, -1);
    SSL_set_bio(m_ssl, m_in, m_out);
    SSL_set_connect_state(m_ssl);

    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    const QHostAddress address(host);
    bool named = false;
    if (!address.isNull()) {
        named = X509_VERIFY_PARAM_set1_ip_asc(param, address.toString().toLatin1().constData()) == 1;
    } else {
        const QByteArray ace = QUrl::toAce(host);
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        named = !ace.isEmpty() && X509_VERIFY_PARAM_set1_host(param, ace.constData(), ace.size()) == 1
            && SSL_set_tlsext_host_name(m_ssl, ace.constData()) == 1;
    }
    if (!named) {
        // Without a name to check, any certificate of the trusted CAs would do: refuse to start.
        m_state = State::Failed;
        m_fault = Fault::Certificate;
        m_error = u"the host name \"%1\" cannot be checked against a certificate"_s.arg(host);
    }
}

TlsClientSession::~TlsClientSession()
{
    SSL_free(m_ssl); // frees both BIOs
}

void TlsClientSession::receive(QByteArrayView encrypted)
{
    if (!m_in || encrypted.isEmpty())
        return;
    // The socket reads at most its buffer's size at a time, far below int's range.
    Q_ASSERT(encrypted.size() <= std::numeric_limits<int>::max());
    BIO_write(m_in, encrypted.data(), static_cast<int>(encrypted.size()));
}

TlsClientSession::State TlsClientSession::handshake()
{
    if (m_state != State::Handshaking)
        return m_state;
    // Qt's own TLS on this thread may have left errors queued.
    ERR_clear_error();
    const int result = SSL_do_handshake(m_ssl);
    if (result == 1) {
        m_state = State::Open;
        return m_state;
    }
    const int error = SSL_get_error(m_ssl, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
        failed(error);
    return m_state;
}

void TlsClientSession::failed(int sslError)
{
    m_state = State::Failed;
    const long verification = SSL_get_verify_result(m_ssl);
    if (sslError == SSL_ERROR_SSL && verification != X509_V_OK) {
        m_fault = Fault::Certificate;
        m_error
            = u"certificate verify failed: %1"_s.arg(QString::fromLatin1(X509_verify_cert_error_string(verification)));
        return;
    }
    m_fault = Fault::Protocol;
    m_error = sslError == SSL_ERROR_SSL ? lastReason(u"TLS protocol error"_s) : u"TLS error %1"_s.arg(sslError);
}

qsizetype TlsClientSession::read(char* buffer, qsizetype size)
{
    if (m_state != State::Open || size <= 0)
        return 0;
    ERR_clear_error();
    const int result = SSL_read(m_ssl, buffer, static_cast<int>(std::min<qsizetype>(size, 1 << 30)));
    if (result > 0)
        return result;
    const int error = SSL_get_error(m_ssl, result);
    if (error == SSL_ERROR_ZERO_RETURN)
        m_state = State::Closed;
    else if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
        failed(error);
    return 0;
}

bool TlsClientSession::hasUnreadInput() const
{
    return m_ssl && (BIO_ctrl_pending(m_in) > 0 || SSL_pending(m_ssl) > 0);
}

bool TlsClientSession::write(QByteArrayView plain)
{
    if (m_state != State::Open)
        return false;
    while (!plain.isEmpty()) {
        ERR_clear_error();
        const int chunk = static_cast<int>(std::min<qsizetype>(plain.size(), 1 << 30));
        // A memory BIO takes everything: SSL_write writes all of it or fails.
        const int result = SSL_write(m_ssl, plain.data(), chunk);
        if (result <= 0) {
            failed(SSL_get_error(m_ssl, result));
            return false;
        }
        plain = plain.sliced(result);
    }
    return true;
}

void TlsClientSession::close()
{
    if (m_state != State::Open && m_state != State::Closed)
        return;
    ERR_clear_error();
    SSL_shutdown(m_ssl); // queues the close_notify; the peer's is not waited for
}

QByteArray TlsClientSession::takeOutgoing()
{
    if (!m_out)
        return {};
    const auto pending = static_cast<qsizetype>(BIO_ctrl_pending(m_out));
    if (pending == 0)
        return {};
    QByteArray bytes(pending, Qt::Uninitialized);
    const int taken = BIO_read(m_out, bytes.data(), static_cast<int>(pending));
    bytes.resize(std::max(0, taken));
    return bytes;
}

} // namespace platform::remoting
