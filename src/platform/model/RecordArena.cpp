#include "platform/model/RecordArena.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/model/BlockPool.h"

namespace platform::model {

namespace {
// Every allocation takes at least this much, which bounds how many records a block can hold.
constexpr std::size_t kSmallestRecord = 16;
constexpr std::size_t kMostPerBlock = RecordArena::kBlockBytes / kSmallestRecord;

void freeBlock(void* block) noexcept
{
    std::free(block);
}

using KeptBlocks = BlockPool<void, 64, freeBlock>; // 2 MB

} // namespace

RecordArena::~RecordArena()
{
    retire();
}

void RecordArena::retire() noexcept
{
    if (!m_current)
        return;
    // The arena's own hold and the holds it never handed out.
    const std::size_t unused = 1 + kMostPerBlock - m_handedOut;
    if (m_current->live.fetch_sub(unused, std::memory_order_acq_rel) == unused) {
        m_current->~BlockHeader();
        KeptBlocks::instance().give(m_current);
    }
    m_current = nullptr;
}

void* RecordArena::allocate(std::size_t bytes, std::size_t alignment)
{
    bytes = std::max(bytes, kSmallestRecord);
    const auto fits = [&](std::size_t from) {
        const std::size_t at = (from + alignment - 1) & ~(alignment - 1);
        return at + bytes <= kBlockBytes ? at : 0;
    };
    std::size_t at = m_current ? fits(m_used) : 0;
    if (!at) {
        // A record never comes near a block's size; one that would is refused as memory running out.
        if (alignment > alignof(std::max_align_t) || !fits(sizeof(BlockHeader)))
            throw std::bad_alloc();
        void* memory = KeptBlocks::instance().take();
        if (!memory)
            memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
        if (!memory)
            throw std::bad_alloc();
        retire();
        // Nobody else sees the block yet: its holds are counted at once, not one atomic step per record.
        m_current = new (memory) BlockHeader {1 + kMostPerBlock, m_keep};
        m_handedOut = 0;
        at = fits(sizeof(BlockHeader));
    }
    ++m_handedOut;
    m_used = at + bytes;
    char* const record = reinterpret_cast<char*>(m_current) + at;
    m_lastAt = record;
    m_lastBytes = bytes;
    return record;
}

void RecordArena::keepWithRecords(std::shared_ptr<const void> keep)
{
    // The current block may hold records made before: it keeps what they were promised as well.
    if (m_current && m_current->keep != keep)
        retire();
    m_keep = std::move(keep);
    m_lastAt = nullptr; // made before: it keeps nothing new
}

void RecordArena::release(void* p) noexcept
{
    drop(reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1)));
}

void RecordArena::drop(BlockHeader* block) noexcept
{
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~BlockHeader();
        KeptBlocks::instance().give(block);
    }
}

} // namespace platform::model
