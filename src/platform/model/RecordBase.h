#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QString>

#include "platform/model/EventSource.h"
#include "platform/model/PropertyChangeEvent.h"
#include "platform/model/RecordClass.h"
#include "platform/model/Value.h"

namespace platform::model {

// The change-event source every record derives from. It stores the fields that the record's class
// declares and applies each kind's write rule; the records add their typed accessors on top.
//
// The remoting client relies only on recordClass(), fieldValue() and writeField().
class RecordBase
{
public:
    explicit RecordBase(const RecordClass& recordClass);
    virtual ~RecordBase();
    RecordBase(const RecordBase&) = delete;
    RecordBase& operator=(const RecordBase&) = delete;

    [[nodiscard]] const RecordClass& recordClass() const { return *m_class; }
    [[nodiscard]] const Value& fieldValue(std::size_t index) const { return m_fields[index]; }

    // Stores through the field's write rule, announcing a real change. Answers the error text when the
    // field refuses the value (the collection field refuses what is not a list); never throws.
    std::optional<QString> writeField(std::size_t index, const Value& value);

    Listeners<PropertyChangeEvent>& changes() { return m_changes; }

protected:
    void dispatchChange(const QString& property, const Value& oldValue, const Value& newValue);

private:
    const RecordClass* m_class;
    std::vector<Value> m_fields;
    Listeners<PropertyChangeEvent> m_changes;
};

} // namespace platform::model
