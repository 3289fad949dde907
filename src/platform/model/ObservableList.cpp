/*
 * Keeps an ordered list of values and tells listeners of each change synchronously. Every
 * operation alters the items first and dispatches afterwards, so a listener sees the list already
 * changed.
 */
#include "platform/model/ObservableList.h"

#include <algorithm>
#include <stdexcept>

namespace platform::model {

void ObservableList::append(Value value)
{
    insert(m_items.size(), std::move(value));
}

void ObservableList::insert(std::size_t index, Value value)
{
    // An index past the end appends: 9 in a list of three becomes 3, and the event reports 3.
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), value);
    if (!m_collectionChange.empty())
        m_collectionChange.dispatch({CollectionChangeEvent::Kind::Add, index, {std::move(value)}});
}

void ObservableList::replace(std::size_t index, Value value)
{
    if (index >= m_items.size())
        throw std::out_of_range("ObservableList::replace: index out of range");
    // The event carries the new value first, then the old one.
    Value old = std::exchange(m_items[index], value);
    if (!m_collectionChange.empty())
        m_collectionChange.dispatch({CollectionChangeEvent::Kind::Replace, index, {std::move(value), std::move(old)}});
}

void ObservableList::removeAt(std::size_t index)
{
    if (index >= m_items.size())
        throw std::out_of_range("ObservableList::removeAt: index out of range");
    // Taken out before the erase so that the event can still deliver it.
    Value old = std::move(m_items[index]);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    if (!m_collectionChange.empty())
        m_collectionChange.dispatch({CollectionChangeEvent::Kind::Remove, index, {std::move(old)}});
}

void ObservableList::removeAll()
{
    reset({});
}

void ObservableList::reset(ValueList items)
{
    m_items = std::move(items);
    // The event carries no items, so listeners must read the list again. It fires even when an
    // empty list is cleared.
    if (!m_collectionChange.empty())
        m_collectionChange.dispatch({CollectionChangeEvent::Kind::Reset, 0, {}});
}

} // namespace platform::model
