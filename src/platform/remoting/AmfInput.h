#pragma once

#include <cstdint>
#include <cstring>

#include <QByteArrayView>

namespace platform::remoting {

// A bounds-checked cursor over received bytes. Every read answers false instead of reading past
// the end; the decoders turn that into an error.
class AmfInput final
{
public:
    explicit AmfInput(QByteArrayView bytes)
        : m_p(reinterpret_cast<const std::uint8_t*>(bytes.data()))
        , m_end(m_p + bytes.size())
    { }

    [[nodiscard]] std::size_t remaining() const { return static_cast<std::size_t>(m_end - m_p); }
    [[nodiscard]] bool atEnd() const { return m_p == m_end; }
    [[nodiscard]] const char* current() const { return reinterpret_cast<const char*>(m_p); }

    // The next byte without taking it; -1 at the end.
    [[nodiscard]] int peek() const { return m_p == m_end ? -1 : *m_p; }

    bool byte(std::uint8_t& out)
    {
        if (m_p == m_end)
            return false;
        out = *m_p++;
        return true;
    }
    bool u16(std::uint16_t& out)
    {
        if (remaining() < 2)
            return false;
        out = static_cast<std::uint16_t>((m_p[0] << 8) | m_p[1]);
        m_p += 2;
        return true;
    }
    bool u32(std::uint32_t& out)
    {
        if (remaining() < 4)
            return false;
        out = (std::uint32_t {m_p[0]} << 24) | (std::uint32_t {m_p[1]} << 16) | (std::uint32_t {m_p[2]} << 8)
            | std::uint32_t {m_p[3]};
        m_p += 4;
        return true;
    }
    bool f64(double& out)
    {
        if (remaining() < 8)
            return false;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | m_p[i];
        std::memcpy(&out, &bits, sizeof out);
        m_p += 8;
        return true;
    }
    // AMF3's variable-length 29-bit unsigned integer: up to three bytes of 7 bits, then one of 8.
    bool u29(std::uint32_t& out)
    {
        if (m_p != m_end && !(*m_p & 0x80u)) { // one byte: most lengths and references
            out = *m_p++;
            return true;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < 3; ++i) {
            if (m_p == m_end)
                return false;
            const std::uint8_t b = *m_p++;
            value = (value << 7) | (b & 0x7Fu);
            if (!(b & 0x80u)) {
                out = value;
                return true;
            }
        }
        if (m_p == m_end)
            return false;
        out = (value << 8) | *m_p++;
        return true;
    }
    // Hands out the next size bytes without copying them.
    bool take(std::size_t size, const char*& out)
    {
        if (remaining() < size)
            return false;
        out = reinterpret_cast<const char*>(m_p);
        m_p += size;
        return true;
    }
    bool skip(std::size_t size)
    {
        const char* ignored = nullptr;
        return take(size, ignored);
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

} // namespace platform::remoting
