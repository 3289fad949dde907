#pragma once

#include <cstddef>

namespace platform::remoting {

// Bounds on what a decoder accepts from the network; input beyond them is refused, not read.
struct DecodeLimits
{
    std::size_t maxPacketBytes = 32u * 1024u * 1024u;
    int maxDepth = 64; // nested objects, arrays and collections
};

} // namespace platform::remoting
