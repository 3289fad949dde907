#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <QByteArray>

namespace platform::remoting {

// The output buffer of the encoders. Small items are appended to one growing buffer, written in place;
// a large byte array is only noted at its place and copied once, straight into the final buffer, which
// is allocated once at its exact size.
class AmfOutput final
{
public:
    AmfOutput() { grow(4096); }

    // The logical position: everything written so far, large byte arrays included.
    [[nodiscard]] qsizetype position() const { return m_size + m_splicedBytes; }
    // Where the next byte lands in the small buffer, for patch().
    [[nodiscard]] qsizetype mark() const { return m_size; }

    void byte(std::uint8_t b)
    {
        if (m_size == m_capacity)
            grow(1);
        m_data[m_size++] = static_cast<char>(b);
    }
    void u16(std::uint16_t v)
    {
        char* p = extend(2);
        p[0] = static_cast<char>(v >> 8);
        p[1] = static_cast<char>(v);
    }
    void u32(std::uint32_t v)
    {
        char* p = extend(4);
        p[0] = static_cast<char>(v >> 24);
        p[1] = static_cast<char>(v >> 16);
        p[2] = static_cast<char>(v >> 8);
        p[3] = static_cast<char>(v);
    }
    void f64(double d)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        char* p = extend(8);
        for (int i = 0; i < 8; ++i)
            p[i] = static_cast<char>(bits >> (56 - 8 * i));
    }
    void raw(const char* data, qsizetype size) { std::memcpy(extend(size), data, static_cast<std::size_t>(size)); }
    // Room for size bytes at the end, to be filled by the caller at once.
    char* extend(qsizetype size)
    {
        if (m_capacity - m_size < size)
            grow(size);
        char* at = m_data + m_size;
        m_size += size;
        return at;
    }
    // Drops what was written since mark, which no large byte array may follow.
    void truncate(qsizetype mark) { m_size = mark; }
    // A byte array's content; a large one is copied only when the packet is assembled.
    void bytes(const std::shared_ptr<QByteArray>& data);
    // Overwrites four bytes written earlier at mark.
    void patchU32(qsizetype mark, std::uint32_t v);

    // The whole output in one buffer; the output is used up.
    [[nodiscard]] QByteArray finish();

private:
    struct Splice
    {
        qsizetype at; // offset in the small buffer before which the data goes
        std::shared_ptr<QByteArray> data;
    };

    void grow(qsizetype atLeast);

    QByteArray m_buffer; // its first m_size bytes are written
    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    std::vector<Splice> m_splices;
    qsizetype m_splicedBytes = 0;
};

} // namespace platform::remoting
