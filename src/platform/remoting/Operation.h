#pragma once

#include <cstdint>

#include <QString>

#include "platform/model/RecordClass.h"

namespace platform::remoting {

// What an operation's reply is converted to (see StandardResultConverter).
class ResultType final
{
public:
    enum class Kind : std::uint8_t {
        Object, // a plain result object, read by key: passed on as it arrives
        Boolean, // true or false
        Record, // one record of the given class
    };

    static ResultType object() { return ResultType(Kind::Object, nullptr); }
    static ResultType boolean() { return ResultType(Kind::Boolean, nullptr); }
    static ResultType record(const model::RecordClass& recordClass) { return ResultType(Kind::Record, &recordClass); }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const model::RecordClass* recordClass() const { return m_class; }

private:
    ResultType(Kind kind, const model::RecordClass* recordClass)
        : m_kind(kind)
        , m_class(recordClass)
    { }
    Kind m_kind;
    const model::RecordClass* m_class;
};

// The element type of an operation whose reply is a list of records.
struct ResultElementType
{
    const model::RecordClass* recordClass = nullptr;
};

// One remote operation of a service: its wire name and what its reply becomes.
class Operation final
{
public:
    Operation(QString name, ResultType resultType)
        : m_name(std::move(name))
        , m_resultType(resultType)
    { }
    Operation(QString name, ResultElementType elementType)
        : m_name(std::move(name))
        , m_resultType(ResultType::object())
        , m_elementType(elementType.recordClass)
    { }

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const ResultType& resultType() const { return m_resultType; }
    // The element class when the reply is a list of records, otherwise nullptr.
    [[nodiscard]] const model::RecordClass* resultElementType() const { return m_elementType; }

private:
    QString m_name;
    ResultType m_resultType;
    const model::RecordClass* m_elementType = nullptr;
};

} // namespace platform::remoting
