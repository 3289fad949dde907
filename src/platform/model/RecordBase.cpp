#include "platform/model/RecordBase.h"

#include <cmath>

#include "platform/model/ClassAliasRegistry.h"
#include "platform/model/EntityMetadata.h"
#include "platform/model/MessageLists.h"
#include "platform/model/ObservableList.h"
#include "platform/model/RecordModelError.h"

namespace platform::model {

namespace {

constexpr double kNumericTolerance = 0.0001;
constinit const Value kNull(nullptr); // constant-initialized: safe to use during static initialisation

Value startValue(FieldKind kind)
{
    return kind == FieldKind::Number ? Value(0.0) : Value::null();
}

} // namespace

RecordBase::RecordBase(const RecordClass& recordClass)
    : m_class(&recordClass)
{
    const std::size_t count = recordClass.fields.size();
    m_ownValues = std::make_unique<Value[]>(count);
    for (std::size_t i = 0; i < count; ++i)
        m_ownValues[i] = startValue(recordClass.fields[i].kind);
    m_values = m_ownValues.get();
}

RecordBase::RecordBase(const EntityTables& tables)
    : m_class(&tables.recordClass)
    , m_tables(&tables)
{ }

RecordBase::~RecordBase() = default;

void RecordBase::attach(Value* storage, EntityMetadata& metadata)
{
    m_values = storage;
    for (const std::size_t field : m_tables->numberFields) {
        std::destroy_at(storage + field); // null: nothing to let go of
        std::construct_at(storage + field, 0.0);
    }
    m_model = &metadata;
}

std::span<const PropertyWatcher> RecordBase::watchers() const
{
    if (!m_tables)
        return {};
    return m_tables->watchers;
}

template <typename V> Result<void> RecordBase::write(std::size_t index, V&& value)
{
    const FieldKind kind = m_class->fields[index].kind;
    Value& held = m_values[index];
    switch (kind) {
    case FieldKind::Collection:
        return writeCollection(index, value);
    case FieldKind::Number:
        // IEEE comparison: a NaN, or the same infinity again, is never more than the tolerance away.
        if (!(std::fabs(value.toNumber() - held.toNumber()) > kNumericTolerance))
            return {};
        if (!m_changes.empty())
            announce(index, value);
        else
            held = std::forward<V>(value);
        return {}; // no watcher
    case FieldKind::Text:
        if (const QString* text = value.textIf()) {
            const QString* heldText = held.textIf();
            if (heldText && *heldText == *text)
                return {};
            break;
        }
        if (held.isNull())
            return {}; // a value of another kind counts as no text
        store(index, kNull);
        return {};
    case FieldKind::Untyped:
        if (value.isUndefined()) {
            if (!held.isNull())
                store(index, kNull);
            return {};
        }
        if (Value::same(held, value))
            return {};
        break;
    }
    // The common path of a decoded reply: nobody listens yet and nothing has been computed.
    if (takesPlainStores()) {
        held = std::forward<V>(value);
        return {};
    }
    store(index, value);
    return {};
}

Result<void> RecordBase::writeField(std::size_t index, const Value& value)
{
    return write(index, value);
}

Result<void> RecordBase::writeField(std::size_t index, Value&& value)
{
    return write(index, std::move(value));
}

Result<void> RecordBase::writeCollection(std::size_t index, const Value& value)
{
    const Value& given = value.isUndefined() ? kNull : value;
    if (Value::same(m_values[index], given))
        return {};
    if (const auto list = given.asList()) {
        store(index, Value(ObservableList::create(*list)));
        return {};
    }
    if (!given.isNull() && !given.isCollection())
        return Failure {QStringLiteral("value of %1 must be a collection").arg(m_class->fields[index].name)};
    store(index, given);
    return {};
}

void RecordBase::store(std::size_t index, const Value& next)
{
    if (!m_changes.empty()) {
        announce(index, next);
    } else {
        m_values[index] = next;
        // Numeric fields have no watcher; a plain record has none at all.
        if (m_model)
            setterListener(index, &m_values[index]);
    }
}

void RecordBase::announce(std::size_t index, const Value& next)
{
    Value& held = m_values[index];
    const FieldSpec& field = m_class->fields[index];
    const PropertyChangeEvent event {PropertyChangeEvent::Kind::Update, this, field.name, held, next};
    held = next;
    m_changes.dispatch(event);
    // The watcher runs after the record's other listeners, so they hear the field's change before
    // the validity changes it causes.
    if (m_model && field.kind != FieldKind::Number)
        setterListener(index, &event.newValue);
}

void RecordBase::dispatchChange(const QString& property, const Value& oldValue, const Value& newValue)
{
    if (!m_changes.empty())
        m_changes.dispatch({PropertyChangeEvent::Kind::Update, this, property, oldValue, newValue});
}

std::optional<QString> RecordBase::text(std::size_t field) const
{
    if (const QString* s = m_values[field].textIf())
        return *s;
    return std::nullopt;
}

void RecordBase::setText(std::size_t field, std::optional<QString> value)
{
    (void)writeField(field, value ? Value(std::move(*value)) : Value::null()); // a text field takes any text
}

std::shared_ptr<ObservableList> RecordBase::collection(std::size_t field) const
{
    return m_values[field].asCollection();
}

void RecordBase::setCollection(std::size_t field, const Value& value)
{
    if (const Result<void> written = writeField(field, value); !written)
        throw RecordModelError(written.error());
}

ValueList RecordBase::getChangedObjects()
{
    ++m_changedObjectCount;
    return ValueList(m_changedObjectCount, Value(weak_from_this().lock()));
}

void RecordBase::clearChangedObjects()
{
    m_changedObjectCount = 0;
}

void RecordBase::initRemoteClassAliasSingle(const RecordClass& recordClass)
{
    auto& registry = ClassAliasRegistry::instance();
    if (!registry.lookup(recordClass.alias))
        registry.registerClassAlias(recordClass.alias, &recordClass);
}

void RecordBase::setterListener(std::size_t field, const Value* newValue)
{
    if (newValue && m_class->fields[field].kind == FieldKind::Collection) {
        if (const auto list = newValue->asCollection())
            subscribeToList(field, *list);
    }
    m_model->invalidateDependentOn(field);
}

void RecordBase::subscribeToList(std::size_t field, ObservableList& list)
{
    // A list may outlive the record: the subscription must neither keep the record alive nor call
    // into it once it is gone. Subscriptions are never ended; a list held twice is heard twice, which
    // only re-runs the same check.
    std::weak_ptr<RecordBase> self = weak_from_this();
    if (self.expired())
        return;
    list.collectionChange().subscribe([self = std::move(self), field](const CollectionChangeEvent&) {
        if (const auto record = self.lock())
            record->setterListener(field, nullptr);
    });
}

std::shared_ptr<const ValidationResults> RecordBase::doValidationFor(std::size_t field, const Value& value)
{
    const int slot = m_tables->slot(field);
    if (!m_checks)
        m_checks = std::make_unique<CheckCache[]>(m_tables->validatedFields.size());
    CheckCache& cache = m_checks[static_cast<std::size_t>(slot)];

    // The value as the field's kind: one of another kind counts as null.
    Value typed = value;
    switch (m_class->fields[field].kind) {
    case FieldKind::Text:
        if (!value.isText())
            typed = Value::null();
        break;
    case FieldKind::Collection:
        if (!value.isCollection())
            typed = Value::null();
        break;
    case FieldKind::Untyped:
    case FieldKind::Number:
        if (value.isUndefined())
            typed = Value::null();
        break;
    }
    if (cache.results && Value::same(typed, cache.lastValue))
        return cache.results;

    m_model->markPropertyComputed(field);
    // Only a missing stored value fails; the value given is the key of the answer.
    const bool missing = m_model->isPropertyAvailable(field) && m_values[field].isNullish();
    cache.results = missing ? m_tables->missingValueResults[static_cast<std::size_t>(slot)] : m_tables->noResults;
    cache.lastValue = std::move(typed);
    return cache.results;
}

void RecordBase::clearValidationCacheOf(std::size_t field)
{
    if (m_checks)
        m_checks[static_cast<std::size_t>(m_tables->slot(field))].results.reset();
}

bool RecordBase::calculateIsValid()
{
    bool valid = true;
    List messages;
    if (m_tables) {
        for (const std::size_t field : m_tables->validatedFields) {
            if (m_model->propertyIsValid(field))
                continue;
            valid = false;
            if (!messages)
                messages = std::make_shared<ValueList>();
            if (const List& failures = m_model->storedFailureMessages(field))
                appendMessageList(*messages, *failures);
        }
    }
    _cacheInitialized_isValid = true;
    // Constraints are always empty, and two empty lists change nothing: no list is made for them.
    invalidConstraints_der(m_tables ? m_tables->emptyArray : invalidConstraintsList());
    if (!messages)
        messages = validationFailureMessagesList()->empty() ? validationFailureMessagesList()
                                                            : std::make_shared<ValueList>();
    validationFailureMessages_der(std::move(messages));
    return valid;
}

void RecordBase::isValid_der(bool value)
{
    if (value == _isValid)
        return;
    const bool old = std::exchange(_isValid, value);
    m_model->fireChangeEvent(QStringLiteral("isValid"), Value(old), Value(value));
}

void RecordBase::invalidConstraints_der(List list)
{
    replaceRecordList(invalidConstraintsList(), std::move(list), QStringLiteral("invalidConstraints"));
}

void RecordBase::validationFailureMessages_der(List list)
{
    replaceRecordList(validationFailureMessagesList(), std::move(list), QStringLiteral("validationFailureMessages"));
}

void RecordBase::replaceRecordList(List& stored, List list, const QString& property)
{
    // Entries are not compared: another list object replaces the stored one unless both are empty.
    if (list == stored || (stored->empty() && list->empty()))
        return;
    List old = std::exchange(stored, std::move(list));
    m_model->fireChangeEvent(property, Value(old), Value(stored));
}

RecordBase::List& RecordBase::invalidConstraintsList()
{
    return madeOnFirstUse(_invalidConstraints);
}

RecordBase::List& RecordBase::validationFailureMessagesList()
{
    return madeOnFirstUse(_validationFailureMessages);
}

RecordBase::List& RecordBase::madeOnFirstUse(List& list)
{
    if (!list)
        list = std::make_shared<ValueList>();
    return list;
}

} // namespace platform::model
