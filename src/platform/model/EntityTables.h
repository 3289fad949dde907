#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QString>

#include "platform/model/EmptyStyle.h"
#include "platform/model/PropertyWatcher.h"
#include "platform/model/RecordClass.h"
#include "platform/model/ValidationResult.h"
#include "platform/model/Value.h"

namespace platform::model {

// The class-wide tables of one record kind, built once from its declared fields and shared by every
// record of the kind and its metadata object. The lists are handed out as they are, never copied:
// every record of a kind answers the very same list objects. Nothing modifies them after the build.
struct EntityTables
{
    using List = std::shared_ptr<ValueList>;

    struct CollectionBase
    {
        QString field;
        QString elementClass; // qualified class name of the records the field holds
    };

    // The type name the metadata reports for a collection field.
    static QString collectionTypeName() { return QStringLiteral("platform::model::ObservableList"); }

    EntityTables(const RecordClass& recordClass, const std::vector<CollectionBase>& collectionBases);
    EntityTables(const EntityTables&) = delete;
    EntityTables& operator=(const EntityTables&) = delete;

    [[nodiscard]] std::size_t fieldCount() const { return recordClass.fields.size(); }
    [[nodiscard]] bool isValidated(std::size_t field) const { return slotOf[field] >= 0; }
    // The field's place among the validated fields, or -1.
    [[nodiscard]] int slot(std::size_t field) const { return slotOf[field]; }

    const RecordClass& recordClass;
    QString entityName;

    List emptyArray;
    List allProperties;
    List allAssociationProperties;
    List allRequiredProperties;
    List allAlwaysAvailableProperties;
    List guardedProperties;
    List dataProperties;
    List sourceProperties; // the shared empty list itself
    List nonDerivedProperties;
    List collectionProperties;
    List dependedOnServices;

    // By field, in field order.
    std::vector<List> dependentsOnMap; // a list of its own per field, always empty
    std::vector<QString> collectionBaseMap; // the element class of a collection field, else null
    std::vector<QString> propertyTypeMap;
    std::vector<int> slotOf;
    std::vector<std::size_t> numberFields; // the fields that start at 0 rather than null
    EmptyStyle nullStyle;

    // By validated field, in field order.
    std::vector<std::size_t> validatedFields;
    std::vector<PropertyWatcher> watchers;
    std::vector<QString> isValidEventNames; // "<p>IsValid"
    std::vector<QString> failureMessagesEventNames; // "<p>ValidationFailureMessages"
    std::vector<QString> requiredMessages; // "<p> is required"
    std::vector<std::shared_ptr<const ValidationResults>> missingValueResults; // what the check answers for null
    std::shared_ptr<const ValidationResults> noResults;
};

} // namespace platform::model
