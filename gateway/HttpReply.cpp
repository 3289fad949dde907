#include "HttpReply.h"

namespace gateway {

QByteArray HttpReply::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 415:
        return "Unsupported Media Type";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    // An unlisted status still gets a complete status line, so 418 goes out as "418 Error".
    default:
        return "Error";
    }
}

QByteArray HttpReply::serialize(bool keepAlive, int keepAliveSeconds) const
{
    QByteArray out;
    out.reserve(body.size() + 192);
    out.append("HTTP/1.1 ").append(QByteArray::number(status)).append(' ').append(reasonPhrase(status)).append("\r\n");
    if (!contentType.isEmpty())
        out.append("Content-Type: ").append(contentType).append("\r\n");
    out.append("Content-Length: ").append(QByteArray::number(body.size())).append("\r\n");
    out.append("Cache-Control: no-store\r\n");
    if (status == 405)
        out.append("Allow: POST\r\n");
    if (status == 503)
        out.append("Retry-After: 1\r\n");
    out.append(keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n");
    if (keepAlive && keepAliveSeconds >= 0)
        out.append("Keep-Alive: timeout=").append(QByteArray::number(keepAliveSeconds)).append("\r\n");
    out.append("\r\n");
    out += body;
    return out;
}

} // namespace gateway
