#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform::model {

// Synchronous listener list: dispatch() hands the event to every listener before it returns.
// Listeners may subscribe or unsubscribe while a dispatch runs; one added during a dispatch first
// hears the next event, one removed during a dispatch hears nothing more.
template <typename Event>
class Listeners final
{
public:
    using Listener = std::function<void(const Event&)>;
    using Id = std::uint64_t;

    Id subscribe(Listener listener)
    {
        const Id id = m_nextId++;
        m_entries.emplace_back(id, std::move(listener));
        return id;
    }

    void unsubscribe(Id id)
    {
        for (auto& entry : m_entries) {
            if (entry.first == id) {
                entry.second = nullptr;
                m_dirty = true;
            }
        }
        if (m_depth == 0)
            compact();
    }

    void dispatch(const Event& event)
    {
        ++m_depth;
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Copy: the listener may subscribe another one, which can move the storage.
            if (Listener listener = m_entries[i].second)
                listener(event);
        }
        if (--m_depth == 0)
            compact();
    }

    [[nodiscard]] std::size_t size() const
    {
        std::size_t n = 0;
        for (const auto& entry : m_entries)
            n += entry.second ? 1 : 0;
        return n;
    }
    [[nodiscard]] bool empty() const { return m_entries.empty() || size() == 0; }

private:
    void compact()
    {
        if (!m_dirty)
            return;
        std::erase_if(m_entries, [](const auto& entry) { return !entry.second; });
        m_dirty = false;
    }

    std::vector<std::pair<Id, Listener>> m_entries;
    Id m_nextId = 1;
    int m_depth = 0;
    bool m_dirty = false;
};

} // namespace platform::model
