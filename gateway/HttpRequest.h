#pragma once

#include <utility>
#include <vector>

#include <QByteArray>

namespace gateway {

// One HTTP/1.1 request as the reader hands it over. Header names are lower-cased.
struct HttpRequest
{
    QByteArray method;
    QByteArray path; // without the query
    QByteArray version;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool keepAlive = true;

    [[nodiscard]] QByteArray header(const QByteArray& lowerName) const
    {
        for (const auto& [name, value] : headers) {
            if (name == lowerName)
                return value;
        }
        return {};
    }
};

} // namespace gateway
