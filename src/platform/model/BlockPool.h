#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace platform::model {

// Blocks of one size let go of by a reply, kept for the next one up to a bound: handing them back to
// the system and taking them again costs a page fault for every page of every reply. Blocks may come
// back on any thread. Free gives a block back to the system.
template <typename Block, std::size_t Kept, void (*Free)(Block*) noexcept> class BlockPool final
{
public:
    static BlockPool& instance()
    {
        static BlockPool* pool = new BlockPool; // never destroyed: a block may outlive every static object
        return *pool;
    }

    // A kept block, or null when none is kept.
    Block* take()
    {
        const std::lock_guard lock(m_mutex);
        if (m_free.empty())
            return nullptr;
        Block* block = m_free.back();
        m_free.pop_back();
        return block;
    }

    void give(Block* block) noexcept
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_free.size() < Kept) {
                m_free.push_back(block); // room reserved up front: cannot throw
                return;
            }
        }
        Free(block);
    }

    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

private:
    BlockPool() { m_free.reserve(Kept); }

    std::mutex m_mutex;
    std::vector<Block*> m_free;
};

} // namespace platform::model
