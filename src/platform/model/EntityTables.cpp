#include "platform/model/EntityTables.h"

namespace platform::model {

namespace {

EntityTables::List newList()
{
    return std::make_shared<ValueList>();
}

} // namespace

EntityTables::EntityTables(const RecordClass& recordClass, const std::vector<CollectionBase>& collectionBases)
    : recordClass(recordClass)
    , entityName(recordClass.alias)
    , emptyArray(newList())
    , allProperties(newList())
    , allAssociationProperties(newList())
    , allRequiredProperties(newList())
    , allAlwaysAvailableProperties(newList())
    , guardedProperties(newList())
    , dataProperties(newList())
    , sourceProperties(emptyArray)
    , nonDerivedProperties(newList())
    , collectionProperties(newList())
    , dependedOnServices(newList())
    , noResults(std::make_shared<const ValidationResults>())
{
    const std::size_t count = recordClass.fields.size();
    for (const List& list :
        {allProperties, allRequiredProperties, allAlwaysAvailableProperties, dataProperties, nonDerivedProperties})
        list->reserve(count);
    dependentsOnMap.reserve(count);
    collectionBaseMap.resize(count);
    propertyTypeMap.reserve(count);
    slotOf.reserve(count);

    for (std::size_t i = 0; i < count; ++i) {
        const FieldSpec& field = recordClass.fields[i];
        const Value name(field.name);
        for (const List& list :
            {allProperties, allRequiredProperties, allAlwaysAvailableProperties, dataProperties, nonDerivedProperties})
            list->push_back(name);
        dependentsOnMap.push_back(newList());

        switch (field.kind) {
        case FieldKind::Text:
            propertyTypeMap.push_back(QStringLiteral("String"));
            break;
        case FieldKind::Untyped:
            propertyTypeMap.push_back(QStringLiteral("Object"));
            break;
        case FieldKind::Number:
            propertyTypeMap.push_back(QStringLiteral("Number"));
            break;
        case FieldKind::Collection:
            propertyTypeMap.push_back(collectionTypeName());
            collectionProperties->push_back(name);
            for (const CollectionBase& base : collectionBases) {
                if (base.field == field.name)
                    collectionBaseMap[i] = base.elementClass;
            }
            break;
        }

        // Numeric fields take no part in validity: no check, no watcher, no validity members.
        if (field.kind == FieldKind::Number) {
            numberFields.push_back(i);
            slotOf.push_back(-1);
            continue;
        }
        slotOf.push_back(static_cast<int>(validatedFields.size()));
        validatedFields.push_back(i);
        watchers.push_back({field.name, i});
        isValidEventNames.push_back(field.name + QStringLiteral("IsValid"));
        failureMessagesEventNames.push_back(field.name + QStringLiteral("ValidationFailureMessages"));
        QString message = field.name + QStringLiteral(" is required");
        missingValueResults.push_back(std::make_shared<const ValidationResults>(
            ValidationResults {ValidationResult {true, QString(), QString(), message}}));
        requiredMessages.push_back(std::move(message));
    }
}

} // namespace platform::model
