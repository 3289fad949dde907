#include "platform/remoting/AmfOutput.h"

#include <algorithm>

namespace platform::remoting {

namespace {
// Below this a byte array is copied at once: noting it costs more than copying it.
constexpr qsizetype kSpliceThreshold = 1024;
} // namespace

void AmfOutput::bytes(const std::shared_ptr<QByteArray>& data)
{
    if (data->size() < kSpliceThreshold) {
        raw(data->constData(), data->size());
        return;
    }
    m_splices.push_back({m_size, data});
    m_splicedBytes += data->size();
}

void AmfOutput::patchU32(qsizetype mark, std::uint32_t v)
{
    char* p = m_data + mark;
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
}

void AmfOutput::grow(qsizetype atLeast)
{
    m_capacity = std::max(m_capacity * 2, m_size + atLeast);
    m_buffer.resize(m_capacity);
    m_data = m_buffer.data();
}

QByteArray AmfOutput::finish()
{
    if (m_splices.empty()) {
        m_buffer.truncate(m_size);
        return std::move(m_buffer);
    }
    QByteArray out(position(), Qt::Uninitialized);
    char* dst = out.data();
    const char* src = m_data;
    qsizetype from = 0;
    for (const Splice& splice : m_splices) {
        std::memcpy(dst, src + from, static_cast<std::size_t>(splice.at - from));
        dst += splice.at - from;
        from = splice.at;
        std::memcpy(dst, splice.data->constData(), static_cast<std::size_t>(splice.data->size()));
        dst += splice.data->size();
    }
    std::memcpy(dst, src + from, static_cast<std::size_t>(m_size - from));
    return out;
}

} // namespace platform::remoting
