#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <QByteArray>

namespace platform::remoting {

// The output buffer of the encoders. Small items are appended to one growing buffer; a large byte
// array is only noted at its place and copied once, straight into the final buffer, which is
// allocated once at its exact size.
class AmfOutput final
{
public:
    AmfOutput() { m_buffer.reserve(4096); }

    // The logical position: everything written so far, large byte arrays included.
    [[nodiscard]] qsizetype position() const { return m_buffer.size() + m_splicedBytes; }
    // Where the next byte lands in the small buffer, for patch().
    [[nodiscard]] qsizetype mark() const { return m_buffer.size(); }

    void byte(std::uint8_t b) { m_buffer.append(static_cast<char>(b)); }
    void u16(std::uint16_t v)
    {
        const char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
        m_buffer.append(b, 2);
    }
    void u32(std::uint32_t v)
    {
        const char b[4]
            = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
        m_buffer.append(b, 4);
    }
    void f64(double d)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<char>(bits >> (56 - 8 * i));
        m_buffer.append(b, 8);
    }
    void raw(const char* data, qsizetype size) { m_buffer.append(data, size); }
    // Room for size bytes at the end, to be filled by the caller at once.
    char* extend(qsizetype size)
    {
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + size);
        return m_buffer.data() + at;
    }
    // A byte array's content; a large one is copied only when the packet is assembled.
    void bytes(const std::shared_ptr<QByteArray>& data);
    // Overwrites four bytes written earlier at mark.
    void patchU32(qsizetype mark, std::uint32_t v);

    // The whole output in one buffer.
    [[nodiscard]] QByteArray finish() const;

private:
    struct Splice
    {
        qsizetype at; // offset in m_buffer before which the data goes
        std::shared_ptr<QByteArray> data;
    };

    QByteArray m_buffer;
    std::vector<Splice> m_splices;
    qsizetype m_splicedBytes = 0;
};

} // namespace platform::remoting
