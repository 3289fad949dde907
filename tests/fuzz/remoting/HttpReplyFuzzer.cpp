#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/remoting/HttpReplyReader.h"

using platform::remoting::HttpReplyReader;

// Differential: the app's reply reader must read the same bytes the same, whether they arrive in one
// piece or cut at the points the input chooses, and whether or not the connection then closes.
// Input: byte 0 picks the limits and whether the peer closes; byte 1 seeds the cuts; the rest is the reply.

namespace {

struct Reading
{
    HttpReplyReader::State state;
    HttpReplyReader::Failure failure;
    QString error;
    int status;
    QByteArray reason;
    QByteArray body;
    bool reusable;
    std::optional<qint64> keepAliveTimeout;

    bool operator==(const Reading&) const = default;
};

Reading read(
    const HttpReplyReader::Limits& limits, QByteArrayView reply, const std::vector<qsizetype>& cuts, bool closes)
{
    HttpReplyReader reader(limits);
    qsizetype at = 0;
    for (const qsizetype cut : cuts) {
        reader.feed(reply.sliced(at, cut - at));
        at = cut;
    }
    reader.feed(reply.sliced(at));
    if (closes)
        reader.finish();
    if (reader.state() == HttpReplyReader::State::Done
        && (reader.body().size() > limits.maxBodyBytes || reader.status() < 100 || reader.status() > 599))
        std::abort();
    return {reader.state(), reader.failure(), reader.error(), reader.status(), reader.reason(), reader.body(),
        reader.reusable(), reader.keepAliveTimeout()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool closes = data[0] & 1;
    const HttpReplyReader::Limits limits {64 + 32 * ((data[0] >> 1) & 7), 16 + 64 * (data[0] >> 4)};
    std::uint32_t seed = 0x9E3779B9u * (data[1] + 1u);
    const QByteArrayView reply(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    std::vector<qsizetype> cuts;
    for (qsizetype at = 0; reply.size() > 1;) {
        seed = seed * 1664525u + 1013904223u;
        at += 1 + (seed >> 16) % 48;
        if (at >= reply.size())
            break;
        cuts.push_back(at);
    }
    std::vector<qsizetype> byteByByte;
    if (reply.size() <= 4096) {
        for (qsizetype at = 1; at < reply.size(); ++at)
            byteByByte.push_back(at);
    }

    const Reading whole = read(limits, reply, {}, closes);
    if (read(limits, reply, cuts, closes) != whole || read(limits, reply, byteByByte, closes) != whole)
        std::abort();
    return 0;
}
