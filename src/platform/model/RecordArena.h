#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace platform::model {

// Room for the records of one decoded reply, taken from blocks in turn instead of one allocation
// each. Every record keeps its own shared ownership and is destroyed with its last owner, as any
// record is; a block goes back to the system with the last record in it, so a record kept after its
// reply keeps only its block. Blocks are aligned to their size, which finds a record's block from
// its address. Records may be freed on any thread. A block keeps alive, for as long as it lives, what
// the records made in it were promised (keepWithRecords): the decoder's texts that their fields hold
// uncounted.
class RecordArena final
{
public:
    static constexpr std::size_t kBlockBytes = 32 * 1024;

    RecordArena() = default;
    ~RecordArena();
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // The allocator that std::allocate_shared puts a record and its shared count into.
    template <typename T> class Allocator
    {
    public:
        using value_type = T;

        explicit Allocator(RecordArena& arena) noexcept
            : m_arena(&arena)
        { }
        template <typename U>
        Allocator(const Allocator<U>& other) noexcept // NOLINT(google-explicit-constructor): rebinding
            : m_arena(other.m_arena)
        { }

        T* allocate(std::size_t n) { return static_cast<T*>(m_arena->allocate(n * sizeof(T), alignof(T))); }
        void deallocate(T* p, std::size_t) noexcept { RecordArena::release(p); }

        template <typename U> bool operator==(const Allocator<U>& other) const noexcept
        {
            return m_arena == other.m_arena;
        }

    private:
        template <typename U> friend class Allocator;
        RecordArena* m_arena; // only used to allocate, while the arena lives
    };

    template <typename R, typename... Args> std::shared_ptr<R> make(Args&&... args)
    {
        return std::allocate_shared<R>(Allocator<R>(*this), std::forward<Args>(args)...);
    }

    // What every record made from now on keeps alive, through its block.
    void keepWithRecords(std::shared_ptr<const void> keep);
    // Whether p lies in the room of the last record made here, so that the record keeps what the
    // arena keeps with its records.
    [[nodiscard]] bool madeLast(const void* p) const
    {
        const auto* at = static_cast<const char*>(p);
        return m_lastAt && at >= m_lastAt && at < m_lastAt + m_lastBytes;
    }

private:
    struct BlockHeader
    {
        std::atomic<std::size_t> live; // the records in the block, and one while it is the arena's current one
        std::shared_ptr<const void> keep; // what its records were promised
    };

    void* allocate(std::size_t bytes, std::size_t alignment);
    static void release(void* p) noexcept;
    static void drop(BlockHeader* block) noexcept;
    void retire() noexcept; // lets go of the current block

    BlockHeader* m_current = nullptr;
    std::size_t m_used = 0;
    std::size_t m_handedOut = 0;
    std::shared_ptr<const void> m_keep;
    const char* m_lastAt = nullptr;
    std::size_t m_lastBytes = 0;
};

} // namespace platform::model
