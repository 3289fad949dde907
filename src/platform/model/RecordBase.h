#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "platform/Result.h"
#include "platform/model/EntityTables.h"
#include "platform/model/EventSource.h"
#include "platform/model/PropertyChangeEvent.h"
#include "platform/model/PropertyWatcher.h"
#include "platform/model/RecordClass.h"
#include "platform/model/ValidationResult.h"
#include "platform/model/Value.h"

namespace platform::model {

class EntityMetadata;
class ObservableList;

// The change-event source every record derives from, and the whole record mechanism: field storage
// with each kind's write rule, change events on a real change only, the metadata link, the watchers
// of the validated fields, the required-value checks with their caches, the record's validity and
// the changed-object list. Everything is driven by the kind's declared fields; the record classes
// only add typed accessors.
//
// Records are owned by std::shared_ptr (the collection field's list subscriptions rely on it).
// The remoting client relies only on recordClass(), fieldValue(), writeField() and textFill().
class RecordBase : public std::enable_shared_from_this<RecordBase>
{
public:
    using List = EntityTables::List;

    // A plain record of the given class: fields and write rules, no metadata and no validity.
    explicit RecordBase(const RecordClass& recordClass);
    virtual ~RecordBase();
    RecordBase(const RecordBase&) = delete;
    RecordBase& operator=(const RecordBase&) = delete;

    [[nodiscard]] const RecordClass& recordClass() const { return *m_class; }
    [[nodiscard]] const Value& fieldValue(std::size_t index) const { return m_values[index]; }

    // Stores through the field's write rule, announcing a real change. Fails with the reason when the
    // field refuses the value (the collection field refuses what is not a list); never throws.
    Result<void> writeField(std::size_t index, const Value& value);
    // The same, taking the value when it is stored (a decoded reply's members).
    Result<void> writeField(std::size_t index, Value&& value);
    // True while nobody listens to the record and its validity was never read: a write that changes a
    // field is then a plain store, with nothing to announce and nothing to compute again.
    [[nodiscard]] bool takesPlainStores() const { return !m_validityRead && m_changes.empty(); }
    // The decoder's short way into a record that nobody else reaches yet, for its most common member:
    // a text for a text or untyped field that still holds null, on a record that takes plain stores,
    // is stored exactly as writeField would store it. Whether the record takes plain stores is read
    // when the fill is made, so that it is made only while the decoder alone holds the record.
    class TextFill
    {
    public:
        // Stores make()'s text in the field when that is such a store and answers true; false, with
        // make() not called and nothing done, in every other case.
        template <std::invocable Make> bool fill(std::size_t index, Make&& make) const
        {
            Value* held = nullField(index);
            if (!held)
                return false;
            std::destroy_at(held); // null: nothing to let go of
            std::construct_at(held, QString(make()));
            return true;
        }
        // The same with a text the field holds uncounted: for a record that keeps the text's storage
        // alive for as long as it lives (see Value::UncountedText).
        bool fill(std::size_t index, Value::UncountedText text) const
        {
            Value* held = nullField(index);
            if (!held)
                return false;
            std::destroy_at(held);
            std::construct_at(held, text);
            return true;
        }

    private:
        friend class RecordBase;
        TextFill(Value* values, const FieldSpec* fields)
            : m_values(values)
            , m_fields(fields)
        { }
        [[nodiscard]] Value* nullField(std::size_t index) const
        {
            if (!m_values)
                return nullptr;
            const FieldKind kind = m_fields[index].kind;
            Value* held = m_values + index;
            return (kind == FieldKind::Text || kind == FieldKind::Untyped) && held->isNull() ? held : nullptr;
        }

        Value* m_values; // null when the record does not take plain stores
        const FieldSpec* m_fields;
    };
    [[nodiscard]] TextFill textFill() { return {takesPlainStores() ? m_values : nullptr, m_class->fields.data()}; }

    // Every change event of the record's fields.
    Listeners<PropertyChangeEvent>& changes() { return m_changes; }

    // The metadata link (`_model`); null for a plain record.
    [[nodiscard]] EntityMetadata* metadata() const { return m_model; }
    // One watcher per validated field, in field order.
    [[nodiscard]] std::span<const PropertyWatcher> watchers() const;

    // Puts the record at the front of its changed-object list, once more on every call, and answers
    // the list. The record keeps only how many times it is listed: holding itself would keep it alive
    // forever. The answer is made on each call and its entries own the record, so a copy that outlives
    // every other owner stays valid. A record that no shared_ptr owns is listed as null.
    [[nodiscard]] ValueList getChangedObjects();
    void clearChangedObjects();
    void clearAssociations() { } // no record has associations

    // Registers the class under its alias unless a class is registered under that alias already.
    static void initRemoteClassAliasSingle(const RecordClass& recordClass);
    // Registers the records this record's fields hold; a record kind with related records hides it.
    static void initRemoteClassAliasAllRelated() { }

protected:
    // A record of a declared kind. The storage and the metadata object are members of the derived
    // class, so they are handed over by attach() once they exist.
    explicit RecordBase(const EntityTables& tables);
    // Takes the storage, whose every field holds null, gives the numeric fields their start value and
    // stores the metadata link. A record's listeners cannot be subscribed yet, so the link's change
    // reaches nobody and is not dispatched.
    void attach(Value* storage, EntityMetadata& metadata);

    // Typed access for the records' named accessors.
    [[nodiscard]] std::optional<QString> text(std::size_t field) const;
    void setText(std::size_t field, std::optional<QString> value);
    [[nodiscard]] double number(std::size_t field) const { return m_values[field].toNumber(); }
    void setNumber(std::size_t field, double value) { (void)writeField(field, Value(value)); }
    [[nodiscard]] std::shared_ptr<ObservableList> collection(std::size_t field) const;
    // Throws RecordModelError for a value that is neither a list nor null.
    void setCollection(std::size_t field, const Value& value);

    void dispatchChange(const QString& property, const Value& oldValue, const Value& newValue);

private:
    friend class EntityMetadata;

    // What the check of one validated field keeps between runs.
    struct CheckCache
    {
        std::shared_ptr<const ValidationResults> results; // `_doValidationCacheOf<P>`
        Value lastValue; // `_doValidationLastValOf<P>`
    };

    // The watcher's listener of a validated field (`setterListener<P>`). newValue is the change's new
    // value, or null when a held list announced a change of its content.
    void setterListener(std::size_t field, const Value* newValue);
    template <typename V> Result<void> write(std::size_t index, V&& value);
    Result<void> writeCollection(std::size_t index, const Value& value);
    // Store a real change, announce it and run the field's watcher.
    void store(std::size_t index, const Value& next);
    void announce(std::size_t index, const Value& next);
    void subscribeToList(std::size_t field, ObservableList& list);
    // The required-value check of a validated field (`_doValidationFor<P>`).
    std::shared_ptr<const ValidationResults> doValidationFor(std::size_t field, const Value& value);
    void clearValidationCacheOf(std::size_t field);

    bool calculateIsValid();
    void isValid_der(bool value);
    void invalidConstraints_der(List list);
    void validationFailureMessages_der(List list);
    void replaceRecordList(List& stored, List list, const QString& property);
    List& invalidConstraintsList();
    List& validationFailureMessagesList();
    static List& madeOnFirstUse(List& list);

    const RecordClass* m_class;
    const EntityTables* m_tables = nullptr;
    Value* m_values = nullptr;
    EntityMetadata* m_model = nullptr;
    Listeners<PropertyChangeEvent> m_changes;
    std::unique_ptr<Value[]> m_ownValues; // a plain record's storage

    // Made on first use: creating and filling a record computes and allocates none of these.
    std::unique_ptr<CheckCache[]> m_checks;
    std::size_t m_changedObjectCount = 0; // the changed-object list: the record, this many times
    List _invalidConstraints;
    List _validationFailureMessages;
    bool _cacheInitialized_isValid = false;
    bool _isValid = false;
    bool m_validityRead = false; // the metadata keeps validity state: every write takes the full path
};

} // namespace platform::model
