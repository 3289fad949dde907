#pragma once

#include <cstddef>
#include <memory>

#include "platform/model/EventSource.h"
#include "platform/model/Value.h"

namespace platform::model {

struct CollectionChangeEvent
{
    enum class Kind : std::uint8_t { Add, Remove, Replace, Reset };
    Kind kind = Kind::Reset;
    std::size_t location = 0; // first index concerned; 0 for a reset
    ValueList items;          // the elements added, removed or put in place
};

// An ordered list that announces every change of its content, synchronously, through its
// collection-change event. It travels as the standard externalizable collection.
class ObservableList final
{
public:
    ObservableList() = default;
    explicit ObservableList(ValueList items) : m_items(std::move(items)) {}
    ObservableList(const ObservableList&) = delete;
    ObservableList& operator=(const ObservableList&) = delete;

    static std::shared_ptr<ObservableList> create(ValueList items = {})
    {
        return std::make_shared<ObservableList>(std::move(items));
    }

    [[nodiscard]] std::size_t size() const { return m_items.size(); }
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    [[nodiscard]] const Value& at(std::size_t index) const { return m_items.at(index); }
    [[nodiscard]] const ValueList& items() const { return m_items; }

    void append(Value value);
    void insert(std::size_t index, Value value); // index past the end appends
    void replace(std::size_t index, Value value);
    void removeAt(std::size_t index);
    void removeAll();
    void reset(ValueList items);
    void reserve(std::size_t n) { m_items.reserve(n); }

    Listeners<CollectionChangeEvent>& collectionChange() { return m_collectionChange; }

private:
    ValueList m_items;
    Listeners<CollectionChangeEvent> m_collectionChange;
};

} // namespace platform::model
