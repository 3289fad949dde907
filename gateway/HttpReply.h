#pragma once

#include <QByteArray>

namespace gateway {

// What a handler answers to one request.
struct HttpReply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;

    static HttpReply plain(int status, const QByteArray& text) { return {status, "text/plain; charset=utf-8", text}; }

    // The whole response as it goes on the wire; a kept-alive connection says how many seconds it
    // waits for the next request, when that is known (Keep-Alive: timeout=N).
    [[nodiscard]] QByteArray serialize(bool keepAlive, int keepAliveSeconds = -1) const;
    [[nodiscard]] static QByteArray reasonPhrase(int status);
};

} // namespace gateway
