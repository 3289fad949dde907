/*
 * Holds values by key and, separately, listeners by event type, in one instance made on first use.
 * Listeners run only when a caller dispatches an event of their type.
 */
#include "services/ParameterManager.h"

#include <stdexcept>
#include <utility>

using platform::model::Value;

ParameterManager::ParameterManager()
{
    // Using the class makes the single instance first, so any other construction comes second.
    getInstance();
    throw std::logic_error("Must use ParameterManager.getInstance().");
}

ParameterManager::ParameterManager(SingleInstance) { }

ParameterManager& ParameterManager::getInstance()
{
    // The tag picks the private constructor; the public one would call back into this function
    // while the static is still being built.
    static ParameterManager instance {SingleInstance {}};
    return instance;
}

void ParameterManager::setParameter(const QString& key, const Value& value)
{
    m_values.insert(key, value);
}

Value ParameterManager::getParameter(const QString& key) const
{
    return m_values.value(key);
}

ParameterManager::ListenerId ParameterManager::addEventListener(const QString& type, Listener listener)
{
    return m_listeners[type].subscribe(std::move(listener));
}

void ParameterManager::removeEventListener(const QString& type, ListenerId id)
{
    const auto it = m_listeners.find(type);
    if (it != m_listeners.end())
        it->second.unsubscribe(id);
}

void ParameterManager::dispatchEvent(const QString& type, Event event)
{
    const auto it = m_listeners.find(type);
    if (it == m_listeners.end())
        return;
    // Set on this call's own copy, since event is passed by value.
    event.source = this;
    it->second.dispatch(event);
}

bool ParameterManager::hasEventListener(const QString& type) const
{
    const auto it = m_listeners.find(type);
    // An entry outlives its last listener, so finding the type is not enough.
    return it != m_listeners.end() && !it->second.empty();
}

bool ParameterManager::willTrigger(const QString& type) const
{
    return hasEventListener(type);
}
