#include "platform/remoting/TextArena.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/model/BlockPool.h"

namespace platform::remoting {

namespace {

// A held text keeps its whole block: blocks stay small enough for that not to matter.
constexpr qsizetype kBlockUnits = 8192;
// A text of more than this gets a block of its own rather than wasting the rest of a shared one.
constexpr qsizetype kOwnBlockFrom = kBlockUnits / 4;
constexpr int kHoldsPerGrant = 1 << 28;

void freeBlock(QTypedArrayData<char16_t>* block) noexcept
{
    QTypedArrayData<char16_t>::deallocate(block);
}

// Shared blocks that came back with no holder left.
using KeptBlocks = model::BlockPool<QTypedArrayData<char16_t>, 32, freeBlock>; // 512 KB

// Well-formed UTF-8 into UTF-16, the common case made fast: false at the first byte that is not part of a
// well-formed sequence, and for a leading byte order mark, which QString::fromUtf8 drops. What fails is
// read again by Qt's decoder, so that ill-formed input gets exactly its replacement characters.
// readable: how many bytes from text on may be read, at least n; past n they are only looked at, never
// taken. out has room for 16 code units more than the text needs.
bool decodeWellFormed(const char* text, qsizetype n, qsizetype readable, char16_t* out, qsizetype& units)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return false;
    qsizetype i = 0;
    char16_t* o = out;
    const auto continuation = [&](qsizetype at) { return at < n && (p[at] & 0xC0u) == 0x80u; };
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen bytes at a time: all of them widened, as many taken as are ASCII and in the text.
        if (i + 16 <= readable) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, zero));
            const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
            const qsizetype ascii = std::min<qsizetype>(high ? std::countr_zero(high) : 16, n - i);
            i += ascii;
            o += ascii;
            if (i == n)
                break;
            if (ascii == 16)
                continue;
        }
#endif
        const unsigned lead = p[i];
        if (lead < 0x80u) {
            *o++ = static_cast<char16_t>(lead);
            ++i;
        } else if (lead < 0xC2u) {
            return false; // a stray continuation byte, or an overlong two-byte form
        } else if (lead < 0xE0u) {
            if (!continuation(i + 1))
                return false;
            *o++ = static_cast<char16_t>(((lead & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu));
            i += 2;
        } else if (lead < 0xF0u) {
            if (!continuation(i + 1) || !continuation(i + 2))
                return false;
            const unsigned cp = ((lead & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            if (cp < 0x800u || (cp >= 0xD800u && cp <= 0xDFFFu))
                return false;
            *o++ = static_cast<char16_t>(cp);
            i += 3;
        } else if (lead < 0xF5u) {
            if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3))
                return false;
            const unsigned cp
                = ((lead & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
            if (cp < 0x10000u || cp > 0x10FFFFu)
                return false;
            *o++ = static_cast<char16_t>(0xD800u + ((cp - 0x10000u) >> 10));
            *o++ = static_cast<char16_t>(0xDC00u + ((cp - 0x10000u) & 0x3FFu));
            i += 4;
        } else {
            return false;
        }
    }
    units = o - out;
    return true;
}

} // namespace

TextArena::TextArena(std::size_t expectedBytes)
    : m_nextCapacity(std::clamp<qsizetype>(static_cast<qsizetype>(expectedBytes), 64, kBlockUnits))
{ }

TextArena::~TextArena()
{
    // The arena's own hold and the ones never handed out.
    if (!m_keep) {
        for (const Block& block : m_blocks)
            release(block.header, block.holdsLeft + 1);
        return;
    }
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        m_keep->blocks[i].count = m_blocks[i].holdsLeft + 1;
}

TextArena::Keep::~Keep()
{
    for (const Held& block : blocks)
        release(block.header, block.count);
}

void TextArena::release(QTypedArrayData<char16_t>* header, int count) noexcept
{
    if (header->ref_.fetchAndSubOrdered(count) != count)
        return; // a text made here still holds it, and lets it go as any QString does
    if (header->alloc >= kBlockUnits && header->alloc < 2 * kBlockUnits) // a shared block's size
        KeptBlocks::instance().give(header);
    else
        QTypedArrayData<char16_t>::deallocate(header);
}

std::shared_ptr<const void> TextArena::keepAlive()
{
    if (!m_keep) {
        m_keep = std::make_shared<Keep>();
        m_keep->blocks.reserve(m_blocks.capacity());
        for (const Block& block : m_blocks)
            m_keep->blocks.push_back({block.header, 0});
    }
    return m_keep;
}

std::uint32_t TextArena::reserve(qsizetype units)
{
    const qsizetype needed = units + 1;
    if (m_current < m_blocks.size() && m_blocks[m_current].capacity - m_blocks[m_current].used >= needed)
        return static_cast<std::uint32_t>(m_current);
    return newBlock(needed);
}

std::uint32_t TextArena::newBlock(qsizetype needed)
{
    // Room in the lists first: once the block is allocated nothing may throw before it is listed.
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(std::max<std::size_t>(8, 2 * m_blocks.size()));
    if (m_keep)
        m_keep->blocks.reserve(m_blocks.capacity());
    const bool own = needed > kOwnBlockFrom;
    qsizetype capacity = own ? needed : std::max(needed, m_nextCapacity);
    QTypedArrayData<char16_t>* header = capacity == kBlockUnits ? KeptBlocks::instance().take() : nullptr;
    char16_t* data = nullptr;
    if (header) {
        data = QTypedArrayData<char16_t>::dataStart(header, alignof(QTypedArrayData<char16_t>::AlignmentDummy));
        capacity = header->alloc;
    } else {
        std::tie(header, data) = QTypedArrayData<char16_t>::allocate(capacity);
        Q_CHECK_PTR(header);
    }
    // Nobody else sees the block yet: its holders are granted without an atomic operation.
    header->ref_.storeRelaxed(1 + kHoldsPerGrant);
    m_blocks.push_back({header, data, 0, capacity, kHoldsPerGrant});
    if (m_keep)
        m_keep->blocks.push_back({header, 0});
    if (!own) {
        m_current = m_blocks.size() - 1;
        m_nextCapacity = kBlockUnits;
    }
    return static_cast<std::uint32_t>(m_blocks.size() - 1);
}

TextArena::Text TextArena::finish(std::uint32_t index, qsizetype units)
{
    Block& block = m_blocks[index];
    char16_t* at = block.begin + block.used;
    at[units] = u'\0'; // QString's data is always terminated
    block.used += units + 1;
    return {at, static_cast<std::uint32_t>(units), index};
}

TextArena::Text TextArena::fromUtf8(const char* utf8, qsizetype size, qsizetype readable)
{
    // UTF-8 never takes fewer bytes than UTF-16 takes code units; the fast path writes up to 16 more,
    // and the text is terminated.
    const qsizetype needed = size + 17;
    std::size_t index = m_current;
    if (index >= m_blocks.size() || m_blocks[index].capacity - m_blocks[index].used < needed)
        index = newBlock(needed);
    Block& block = m_blocks[index];
    char16_t* at = block.begin + block.used;
    qsizetype units = 0;
    if (!decodeWellFormed(utf8, size, readable, at, units))
        return fromIllFormedUtf8(utf8, size);
    at[units] = u'\0';
    block.used += units + 1;
    return {at, static_cast<std::uint32_t>(units), static_cast<std::uint32_t>(index)};
}

TextArena::Text TextArena::fromIllFormedUtf8(const char* utf8, qsizetype size)
{
    const std::uint32_t index = reserve(m_decoder.requiredSpace(size));
    QChar* out = reinterpret_cast<QChar*>(m_blocks[index].begin + m_blocks[index].used);
    const QChar* end = m_decoder.appendToBuffer(out, QByteArrayView(utf8, size));
    return finish(index, end - out);
}

TextArena::Text TextArena::number(std::uint32_t n)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    const std::uint32_t index = reserve(count);
    char16_t* out = m_blocks[index].begin + m_blocks[index].used;
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char16_t>(digits[count - 1 - i]);
    return finish(index, count);
}

void TextArena::grant(Block& block)
{
    block.header->ref_.fetchAndAddRelaxed(kHoldsPerGrant);
    block.holdsLeft = kHoldsPerGrant;
}

} // namespace platform::remoting
