#include "platform/model/RecordBase.h"

#include <cmath>

#include "platform/model/ObservableList.h"

namespace platform::model {

namespace {
constexpr double kNumericTolerance = 0.0001;
}

RecordBase::RecordBase(const RecordClass& recordClass) : m_class(&recordClass)
{
    m_fields.reserve(recordClass.fields.size());
    for (const FieldSpec& field : recordClass.fields)
        m_fields.push_back(field.kind == FieldKind::Number ? Value(0.0) : Value::null());
}

RecordBase::~RecordBase() = default;

std::optional<QString> RecordBase::writeField(std::size_t index, const Value& value)
{
    const FieldSpec& field = m_class->fields[index];
    Value stored = value.isUndefined() ? Value::null() : value;
    switch (field.kind) {
    case FieldKind::Text:
        if (!stored.isNull() && !stored.isText())
            stored = Value::null(); // a value of another kind counts as no text
        break;
    case FieldKind::Untyped:
        break;
    case FieldKind::Number: {
        const double held = m_fields[index].toNumber();
        const double next = value.toNumber();
        if (std::isnan(next) || !(std::isnan(held) || std::fabs(next - held) > kNumericTolerance))
            return std::nullopt;
        break;
    }
    case FieldKind::Collection:
        if (const auto list = stored.asList())
            stored = Value(ObservableList::create(*list));
        else if (!stored.isNull() && !stored.isCollection())
            return QStringLiteral("value of %1 must be a collection").arg(field.name);
        break;
    }
    if (field.kind != FieldKind::Number && Value::same(m_fields[index], stored))
        return std::nullopt;
    Value old = std::exchange(m_fields[index], stored);
    dispatchChange(field.name, old, m_fields[index]);
    return std::nullopt;
}

void RecordBase::dispatchChange(const QString& property, const Value& oldValue, const Value& newValue)
{
    if (!m_changes.empty())
        m_changes.dispatch({PropertyChangeEvent::Kind::Update, this, property, oldValue, newValue});
}

} // namespace platform::model
