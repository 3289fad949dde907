#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/model/AvailablePropertyIterator.h"
#include "platform/model/EmptyStyle.h"
#include "platform/model/EntityTables.h"
#include "platform/model/EventSource.h"
#include "platform/model/PropertyChangeEvent.h"
#include "platform/model/Validator.h"
#include "platform/model/Value.h"

namespace platform::model {

class RecordBase;

// The base of every record's metadata object: the record's self-description from its kind's
// class-wide tables, reading and writing fields by name, and the home of the record's per-field
// validity. One metadata object per record, owned by the record; it refers back to the record
// without owning it and dispatches its own change events (the validity events) with itself as source.
//
// Members whose names the record pattern forms per field (`<p>IsValid`, `invalidateDependentOn<P>`,
// ...) are one member each that takes the field's place in the record's field order.
// A name a record does not have makes the name-taking operations throw RecordModelError with the
// name followed by the operation's fixed text; nothing else throws.
class EntityMetadata
{
public:
    using List = EntityTables::List;

    EntityMetadata(RecordBase& record, const EntityTables& tables);
    virtual ~EntityMetadata();
    EntityMetadata(const EntityMetadata&) = delete;
    EntityMetadata& operator=(const EntityMetadata&) = delete;

    // The metadata's own change events: "<p>IsValid", "<p>ValidationFailureMessages", "isValid",
    // "invalidConstraints", "validationFailureMessages".
    Listeners<PropertyChangeEvent>& changes() { return m_changes; }

    [[nodiscard]] const QString& getEntityName() const { return m_tables->entityName; }
    [[nodiscard]] const List& getProperties() const { return m_tables->allProperties; }
    [[nodiscard]] const List& getAssociationProperties() const { return m_tables->allAssociationProperties; }
    [[nodiscard]] const List& getRequiredProperties() const { return m_tables->allRequiredProperties; }
    [[nodiscard]] const List& getDataProperties() const { return m_tables->dataProperties; }
    [[nodiscard]] const List& getSourceProperties() const { return m_tables->sourceProperties; }
    [[nodiscard]] const List& getNonDerivedProperties() const { return m_tables->nonDerivedProperties; }
    [[nodiscard]] const List& getGuardedProperties() const { return m_tables->guardedProperties; }
    [[nodiscard]] const List& getUnguardedProperties() const { return m_tables->allAlwaysAvailableProperties; }
    [[nodiscard]] const List& getDependants(QStringView name) const;
    [[nodiscard]] const List& getDependedOnServices() const { return m_tables->dependedOnServices; }
    [[nodiscard]] const List& getCollectionProperties() const { return m_tables->collectionProperties; }
    [[nodiscard]] const QString& getCollectionBase(QStringView name) const;
    [[nodiscard]] const QString& getPropertyType(QStringView name) const;
    [[nodiscard]] AvailablePropertyIterator getAvailableProperties() const { return AvailablePropertyIterator(*this); }
    [[nodiscard]] Value getValue(QStringView name) const;
    // Writes through the record's setter, so its change test and rules apply; the collection field's
    // refusal reaches the caller as RecordModelError.
    void setValue(QStringView name, const Value& value);
    [[nodiscard]] std::optional<QString> getMappedByProperty(QStringView) const { return std::nullopt; }
    [[nodiscard]] std::int32_t getPropertyLength(QStringView) const { return 0; }
    [[nodiscard]] bool isAvailable(QStringView name) const;
    [[nodiscard]] std::shared_ptr<ValueObject> getIdentityMap() const { return std::make_shared<ValueObject>(); }

    // The record's validity, computed at the first read of any of the three.
    const List& invalidConstraints();
    const List& validationFailureMessages();
    const List& getDependantInvalidConstraints(QStringView name);
    bool isValid();

    // Per field. The validity members answer as for a field without a check when given a numeric field.
    [[nodiscard]] bool isPropertyAvailable(std::size_t) const { return true; } // `is<P>Available`
    void invalidateDependentOn(std::size_t field); // `invalidateDependentOn<P>`
    [[nodiscard]] const EmptyStyle& propertyStyle(std::size_t) const { return m_tables->nullStyle; } // `<p>Style`
    [[nodiscard]] const Validator* propertyValidator(std::size_t field); // `<p>Validator`, null without a check
    bool propertyIsValid(std::size_t field); // `<p>IsValid`
    const List& propertyValidationFailureMessages(std::size_t field); // `<p>ValidationFailureMessages`

    [[nodiscard]] const EmptyStyle* getStyle(QStringView) const { return nullptr; }
    const List& getPropertyValidationFailureMessages(QStringView name);

    [[nodiscard]] RecordBase& instance() const { return *_instance; }
    [[nodiscard]] const EntityTables& tables() const { return *m_tables; }

    // The metadata classes of the records add no state of their own; a kind with a collection field
    // names its element class by hiding this.
    static std::vector<EntityTables::CollectionBase> collectionBases() { return {}; }

private:
    friend class RecordBase;

    // The validity state of one validated field (`_<p>IsValid`, `_<p>Validator`,
    // `_<p>IsValidCacheInitialized`, `_<p>ValidationFailureMessages`).
    struct FieldValidity
    {
        bool isValid = false;
        bool cacheInitialized = false;
        List failureMessages;
        std::optional<Validator> validator;
    };

    void fireChangeEvent(const QString& property, const Value& oldValue, const Value& newValue);
    void setPropertyIsValid(std::size_t field, bool value); // `_<p>IsValid_der`
    void calculatePropertyIsValid(std::size_t field); // `calculate<P>IsValid`
    void setPropertyValidationFailureMessages(std::size_t field, List list); // `<p>ValidationFailureMessages_der`
    void markPropertyComputed(std::size_t field);
    [[nodiscard]] const List& storedFailureMessages(std::size_t field) const;
    void computeRecordOnce();

    // The flat validity state is made at the first validity read: until then a field change costs one test.
    FieldValidity* validity(std::size_t field);
    [[nodiscard]] std::size_t fieldIndex(QStringView name, const QString& failureText) const;
    [[nodiscard]] std::size_t nonDerivedIndex(QStringView name, const QString& failureText) const;

    RecordBase* _instance;
    const EntityTables* m_tables;
    Listeners<PropertyChangeEvent> m_changes;
    std::unique_ptr<FieldValidity[]> m_validity;
};

} // namespace platform::model
