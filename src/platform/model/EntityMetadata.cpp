/*
 * Answers questions about a record by turning field names into indexes into class-wide tables, and
 * keeps the validity of the fields that have a check. Validity is lazy: the first read builds the
 * state of all checked fields, and each field is then validated when it is first asked for. A
 * computation runs the field's validator, stores the flag, then the messages, and fires an event
 * for each that changed. New messages also recompute the record's own validity, provided that was
 * computed before.
 */
#include "platform/model/EntityMetadata.h"

#include "platform/model/RecordBase.h"
#include "platform/model/RecordModelError.h"

namespace platform::model {

namespace {

// The fixed text carries its own spaces: name "foo", text " is not a property of " and entity
// "Bar" give "foo is not a property of Bar".
[[noreturn]] void fail(QStringView name, const QString& fixedText, const QString& entityName)
{
    throw RecordModelError(name.toString() + fixedText + entityName);
}

// Message lists change when both are not one object, not both empty, and differ at some position.
bool messagesDiffer(const ValueList& stored, const ValueList& next)
{
    if (stored.empty() && next.empty())
        return false;
    // Equal sizes from here on keep next[i] in range in the loop below.
    if (stored.size() != next.size())
        return true;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (!Value::same(stored[i], next[i]))
            return true;
    }
    return false;
}

} // namespace

EntityMetadata::EntityMetadata(RecordBase& record, const EntityTables& tables)
    : _instance(&record)
    , m_tables(&tables)
{ }

EntityMetadata::~EntityMetadata() = default;

std::size_t EntityMetadata::fieldIndex(QStringView name, const QString& failureText) const
{
    const int index = m_tables->recordClass.indexOf(name);
    // Tested before the cast, which would turn a negative index into a huge position in the
    // tables.
    if (index < 0)
        fail(name, failureText, m_tables->entityName);
    return static_cast<std::size_t>(index);
}

std::size_t EntityMetadata::nonDerivedIndex(QStringView name, const QString& failureText) const
{
    // Every field is a non-derived field: the list holds the same names as the field list.
    return fieldIndex(name, failureText);
}

const EntityMetadata::List& EntityMetadata::getDependants(QStringView name) const
{
    return m_tables->dependentsOnMap[nonDerivedIndex(name, QStringLiteral(" is not a data property of entity "))];
}

const QString& EntityMetadata::getCollectionBase(QStringView name) const
{
    const int index = m_tables->recordClass.indexOf(name);
    // An unknown name and a known field of another kind fail with the same text; the index test
    // comes first because it guards the fields lookup.
    if (index < 0 || m_tables->recordClass.fields[static_cast<std::size_t>(index)].kind != FieldKind::Collection)
        fail(name, QStringLiteral(" is not a collection property of entity "), m_tables->entityName);
    return m_tables->collectionBaseMap[static_cast<std::size_t>(index)];
}

const QString& EntityMetadata::getPropertyType(QStringView name) const
{
    return m_tables->propertyTypeMap[fieldIndex(name, QStringLiteral(" is not a property of "))];
}

Value EntityMetadata::getValue(QStringView name) const
{
    return _instance->fieldValue(fieldIndex(name, QStringLiteral(" does not exist for entity ")));
}

void EntityMetadata::setValue(QStringView name, const Value& value)
{
    const std::size_t field = nonDerivedIndex(name, QStringLiteral(" is not a modifiable property of entity "));
    if (const Result<void> written = _instance->writeField(field, value); !written)
        throw RecordModelError(written.error());
}

bool EntityMetadata::isAvailable(QStringView name) const
{
    return isPropertyAvailable(fieldIndex(name, QStringLiteral(" does not exist for entity ")));
}

void EntityMetadata::computeRecordOnce()
{
    // The first computation stores the record's validity without announcing it.
    if (!_instance->_cacheInitialized_isValid)
        _instance->_isValid = _instance->calculateIsValid();
}

const EntityMetadata::List& EntityMetadata::invalidConstraints()
{
    computeRecordOnce();
    return _instance->invalidConstraintsList();
}

const EntityMetadata::List& EntityMetadata::validationFailureMessages()
{
    computeRecordOnce();
    return _instance->validationFailureMessagesList();
}

bool EntityMetadata::isValid()
{
    computeRecordOnce();
    return _instance->_isValid;
}

const EntityMetadata::List& EntityMetadata::getDependantInvalidConstraints(QStringView name)
{
    // Fails as getDependants does; no field has dependants, so there is never a constraint to give.
    static_cast<void>(getDependants(name));
    return m_tables->emptyArray;
}

// Unlike getValue or isAvailable, an unknown name does not throw here: it gets the shared empty
// list, as does a field without a check.
const EntityMetadata::List& EntityMetadata::getPropertyValidationFailureMessages(QStringView name)
{
    const int index = m_tables->recordClass.indexOf(name);
    if (index < 0 || !m_tables->isValidated(static_cast<std::size_t>(index)))
        return m_tables->emptyArray;
    return propertyValidationFailureMessages(static_cast<std::size_t>(index));
}

// A slot is a field's place among the checked fields: if validatedFields holds 2 and 5, the array
// has two elements and field 5 uses element 1. A field without a check gives null and does not
// cause the state to be built. The array is never resized, so the returned pointer stays good
// while nested calls ask for the same state again.
EntityMetadata::FieldValidity* EntityMetadata::validity(std::size_t field)
{
    const int slot = m_tables->slot(field);
    if (slot < 0)
        return nullptr;
    if (!m_validity) {
        const std::size_t count = m_tables->validatedFields.size();
        m_validity = std::make_unique<FieldValidity[]>(count);
        _instance->m_validityRead = true;
        for (std::size_t s = 0; s < count; ++s) {
            const std::size_t checked = m_tables->validatedFields[s];
            RecordBase* record = _instance;
            m_validity[s].validator.emplace(
                [record, checked](const Value& value) { return record->doValidationFor(checked, value); }, true,
                m_tables->requiredMessages[s]);
        }
    }
    return &m_validity[static_cast<std::size_t>(slot)];
}

const Validator* EntityMetadata::propertyValidator(std::size_t field)
{
    FieldValidity* state = validity(field);
    return state ? &*state->validator : nullptr;
}

// Revalidates at once instead of waiting for the next read, so listeners hear of the change. A
// field whose validity was never computed is left alone.
void EntityMetadata::invalidateDependentOn(std::size_t field)
{
    // Never computed: the first computation will take the value current then.
    if (!m_validity || m_tables->slot(field) < 0)
        return;
    if (!validity(field)->cacheInitialized)
        return;
    _instance->clearValidationCacheOf(field);
    calculatePropertyIsValid(field);
}

bool EntityMetadata::propertyIsValid(std::size_t field)
{
    FieldValidity* state = validity(field);
    if (!state)
        return true;
    if (!state->cacheInitialized)
        calculatePropertyIsValid(field);
    return state->isValid;
}

const EntityMetadata::List& EntityMetadata::propertyValidationFailureMessages(std::size_t field)
{
    FieldValidity* state = validity(field);
    if (!state)
        return m_tables->emptyArray;
    // Tests the list and not cacheInitialized, because markPropertyComputed can set that flag
    // while no messages are stored yet.
    if (!state->failureMessages)
        calculatePropertyIsValid(field);
    return state->failureMessages;
}

// The field must have a check, since the state is used without a null test; the callers ensure
// this. Listeners of the flag's event run before the messages are replaced.
void EntityMetadata::calculatePropertyIsValid(std::size_t field)
{
    FieldValidity* state = validity(field);
    const ValidationOutcome outcome = state->validator->validate(_instance->fieldValue(field));
    setPropertyIsValid(field, outcome.passed());
    state->cacheInitialized = true;
    if (outcome.passed()) {
        // Passing fields share one empty list, so a repeated pass is recognised by pointer and
        // allocates no list.
        setPropertyValidationFailureMessages(field, m_tables->emptyArray);
        return;
    }
    auto messages = std::make_shared<ValueList>();
    messages->reserve(outcome.results->size());
    for (const ValidationResult& result : *outcome.results)
        messages->push_back(Value(result.errorMessage));
    setPropertyValidationFailureMessages(field, std::move(messages));
}

// The flag starts as false, so a first computation that passes fires false to true, while one that
// fails fires nothing here.
void EntityMetadata::setPropertyIsValid(std::size_t field, bool value)
{
    FieldValidity* state = validity(field);
    if (state->isValid == value)
        return;
    const bool old = std::exchange(state->isValid, value);
    fireChangeEvent(
        m_tables->isValidEventNames[static_cast<std::size_t>(m_tables->slot(field))], Value(old), Value(value));
}

void EntityMetadata::setPropertyValidationFailureMessages(std::size_t field, List list)
{
    FieldValidity* state = validity(field);
    // With no list stored yet, even an empty one is stored and announced, with null as the old
    // value. Later, a list with matching entries is dropped, and the record's validity is not
    // recomputed either.
    if (state->failureMessages && (list == state->failureMessages || !messagesDiffer(*state->failureMessages, *list)))
        return;
    List old = std::exchange(state->failureMessages, std::move(list));
    fireChangeEvent(m_tables->failureMessagesEventNames[static_cast<std::size_t>(m_tables->slot(field))],
        old ? Value(old) : Value::null(), Value(state->failureMessages));
    // Runs after the new list is in place; a record whose validity was never computed is left for
    // computeRecordOnce.
    if (_instance->_cacheInitialized_isValid)
        _instance->isValid_der(_instance->calculateIsValid());
}

// Sets the flag without running the validator: the stored validity stays as it is, and
// propertyIsValid will return it without computing.
void EntityMetadata::markPropertyComputed(std::size_t field)
{
    if (FieldValidity* state = validity(field))
        state->cacheInitialized = true;
}

// Reads without building state or validating. The result is a null pointer, not an empty list,
// when the field has no check or its messages were never computed, so test it before
// dereferencing.
const EntityMetadata::List& EntityMetadata::storedFailureMessages(std::size_t field) const
{
    static const List none;
    if (!m_validity || m_tables->slot(field) < 0)
        return none;
    return m_validity[static_cast<std::size_t>(m_tables->slot(field))].failureMessages;
}

void EntityMetadata::fireChangeEvent(const QString& property, const Value& oldValue, const Value& newValue)
{
    if (!m_changes.empty())
        m_changes.dispatch({PropertyChangeEvent::Kind::Update, this, property, oldValue, newValue});
}

} // namespace platform::model
