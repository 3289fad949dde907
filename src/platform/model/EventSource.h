#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::model {

// Synchronous listener list: dispatch() hands the event to every listener before it returns.
// Listeners may subscribe or unsubscribe while a dispatch runs; one added during a dispatch first
// hears the next event, one removed during a dispatch hears nothing more.
template <typename Event> class Listeners final
{
public:
    using Listener = std::function<void(const Event&)>;
    using Id = std::uint64_t;

    Id subscribe(Listener listener)
    {
        if (!m_state)
            m_state = std::make_unique<State>();
        const Id id = m_state->nextId++;
        m_state->entries.emplace_back(id, std::move(listener));
        return id;
    }

    void unsubscribe(Id id)
    {
        if (!m_state)
            return;
        for (auto& entry : m_state->entries) {
            if (entry.first == id) {
                entry.second = nullptr;
                m_state->dirty = true;
            }
        }
        if (m_state->depth == 0)
            compact();
    }

    void dispatch(const Event& event)
    {
        if (!m_state)
            return;
        State& state = *m_state;
        ++state.depth;
        const std::size_t count = state.entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Copy: the listener may subscribe another one, which can move the storage.
            if (Listener listener = state.entries[i].second)
                listener(event);
        }
        if (--state.depth == 0)
            compact();
    }

    [[nodiscard]] std::size_t size() const
    {
        std::size_t n = 0;
        if (m_state) {
            for (const auto& entry : m_state->entries)
                n += entry.second ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] bool empty() const { return !m_state || m_state->entries.empty() || size() == 0; }

private:
    // Made at the first subscription: most sources (a decoded reply's records) never have a listener.
    struct State
    {
        std::vector<std::pair<Id, Listener>> entries;
        Id nextId = 1;
        int depth = 0;
        bool dirty = false;
    };

    void compact()
    {
        if (!m_state->dirty)
            return;
        std::erase_if(m_state->entries, [](const auto& entry) { return !entry.second; });
        m_state->dirty = false;
    }

    std::unique_ptr<State> m_state;
};

} // namespace platform::model
