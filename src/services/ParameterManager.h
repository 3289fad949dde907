#pragma once

#include <map>

#include <QHash>
#include <QString>

#include "platform/model/EventSource.h"
#include "platform/model/PropertyChangeEvent.h"
#include "platform/model/Value.h"

// The state of the open deposit for the app's run: one process-wide key/value store that every
// screen reaches through getInstance(). Nothing in it is written to the device. The open deposit's
// number, count and total ("nroSeqDeposito", "cantCheques", "totMonto") are written by OpenDeposit
// alone.
class ParameterManager final
{
public:
    using Event = platform::model::PropertyChangeEvent;
    using Listener = platform::model::Listeners<Event>::Listener;
    using ListenerId = platform::model::Listeners<Event>::Id;

    // Always throws std::logic_error: the single instance exists as soon as the class is used.
    ParameterManager();
    ParameterManager(const ParameterManager&) = delete;
    ParameterManager& operator=(const ParameterManager&) = delete;

    static ParameterManager& getInstance();

    // Stores the value unchanged, replacing an earlier one. Announces nothing.
    void setParameter(const QString& key, const platform::model::Value& value);
    // Undefined for a key that was never set: distinct from every stored value, 0, false and "" included.
    [[nodiscard]] platform::model::Value getParameter(const QString& key) const;

    // Event source. The store raises no event of its own; a dispatched event names the store as its source.
    ListenerId addEventListener(const QString& type, Listener listener);
    void removeEventListener(const QString& type, ListenerId id);
    void dispatchEvent(const QString& type, Event event);
    [[nodiscard]] bool hasEventListener(const QString& type) const;
    // The store has no parent chain, so this is hasEventListener.
    [[nodiscard]] bool willTrigger(const QString& type) const;

private:
    struct SingleInstance
    { };
    explicit ParameterManager(SingleInstance);

    QHash<QString, platform::model::Value> m_values;
    // std::map: a listener may subscribe to another type during a dispatch without moving this one.
    std::map<QString, platform::model::Listeners<Event>> m_listeners;
};
