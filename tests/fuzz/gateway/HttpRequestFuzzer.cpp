#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "HttpRequestReader.h"

// Feeds the request reader the bytes a client could send, cut into pieces where the input says,
// and checks that whatever it hands over respects its limits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const gateway::HttpRequestReader::Limits limits {.maxHeaderBytes = 512, .maxBodyBytes = 1024};
    gateway::HttpRequestReader reader(limits);
    const std::size_t piece = 1 + data[0] % 64;
    const auto* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    for (std::size_t at = 0; at < length; at += piece) {
        const std::size_t n = at + piece <= length ? piece : length - at;
        auto state = reader.feed(QByteArray(bytes + at, static_cast<qsizetype>(n)));
        while (state == gateway::HttpRequestReader::State::Ready) {
            const gateway::HttpRequest request = reader.takeRequest();
            if (request.body.size() > limits.maxBodyBytes || !request.path.startsWith('/'))
                std::abort();
            state = reader.resume();
        }
        if (state == gateway::HttpRequestReader::State::Failed) {
            const int status = reader.failure().status;
            if (status < 400 || status > 505 || reader.hasBufferedBytes())
                std::abort();
            break;
        }
    }
    return 0;
}
