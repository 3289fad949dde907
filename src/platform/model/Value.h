#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

namespace platform::model {

class Value;
class ObservableList;
class RecordBase;
class ValueObject;

using ValueList = std::vector<Value>;

// The untyped value of the record model and of the remoting data model.
// Objects, lists, collections, records and bytes are shared references: two of them are the same
// only when they are one and the same object. Scalars compare by kind and value; NaN is never the
// same as anything.
class Value final
{
public:
    enum class Kind : std::uint8_t { Undefined, Null, Boolean, Number, Text, Date, Bytes, Object, List, Collection, Record };

    struct NullTag
    {
    };
    struct DateTag
    {
        double msSinceEpoch = 0; // UTC, as AMF carries dates
    };

    Value() = default; // undefined
    Value(std::nullptr_t) : m_data(NullTag{}) {}
    Value(bool b) : m_data(b) {}
    Value(double d) : m_data(d) {}
    template <std::integral I>
        requires(!std::is_same_v<I, bool>)
    Value(I i) : m_data(static_cast<double>(i))
    {
    }
    Value(const QString& s) : m_data(s) {}
    Value(QString&& s) : m_data(std::move(s)) {}
    Value(const char*) = delete; // would silently become a bool
    Value(std::shared_ptr<QByteArray> bytes);
    Value(std::shared_ptr<ValueObject> object);
    Value(std::shared_ptr<ValueList> list);
    Value(std::shared_ptr<ObservableList> collection);
    template <typename R>
        requires std::is_convertible_v<R*, RecordBase*>
    Value(std::shared_ptr<R> record) : m_data(NullTag{})
    {
        if (record)
            m_data.template emplace<std::shared_ptr<RecordBase>>(std::move(record));
    }

    static Value null() { return Value(nullptr); }
    static Value date(double msSinceEpoch);
    static Value bytes(QByteArray data);
    static Value object(); // a new empty key/value object
    static Value list(ValueList items = {});

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(m_data.index()); }
    [[nodiscard]] bool isUndefined() const { return kind() == Kind::Undefined; }
    [[nodiscard]] bool isNull() const { return kind() == Kind::Null; }
    [[nodiscard]] bool isNullish() const { return isUndefined() || isNull(); } // no value at all
    [[nodiscard]] bool isBool() const { return kind() == Kind::Boolean; }
    [[nodiscard]] bool isNumber() const { return kind() == Kind::Number; }
    [[nodiscard]] bool isText() const { return kind() == Kind::Text; }
    [[nodiscard]] bool isDate() const { return kind() == Kind::Date; }
    [[nodiscard]] bool isBytes() const { return kind() == Kind::Bytes; }
    [[nodiscard]] bool isObject() const { return kind() == Kind::Object; }
    [[nodiscard]] bool isList() const { return kind() == Kind::List; }
    [[nodiscard]] bool isCollection() const { return kind() == Kind::Collection; }
    [[nodiscard]] bool isRecord() const { return kind() == Kind::Record; }

    // Typed reads: the value when it is of that kind, otherwise the fallback (false, NaN, empty, null pointer).
    [[nodiscard]] bool toBool() const;
    [[nodiscard]] double toNumber() const;
    [[nodiscard]] double toDate() const;
    [[nodiscard]] const QString& toText() const;
    [[nodiscard]] const QString* textIf() const { return std::get_if<QString>(&m_data); }
    [[nodiscard]] std::shared_ptr<QByteArray> asBytes() const;
    [[nodiscard]] std::shared_ptr<ValueObject> asObject() const;
    [[nodiscard]] std::shared_ptr<ValueList> asList() const;
    [[nodiscard]] std::shared_ptr<ObservableList> asCollection() const;
    [[nodiscard]] std::shared_ptr<RecordBase> asRecord() const;
    template <typename R>
    [[nodiscard]] std::shared_ptr<R> asRecordOf() const
    {
        return std::dynamic_pointer_cast<R>(asRecord());
    }

    // Member of a key/value object by key; undefined when this is no object or has no such member.
    [[nodiscard]] Value get(QStringView key) const;

    // The identity rule of the record model (see the class comment).
    [[nodiscard]] static bool same(const Value& a, const Value& b);

    // A short human-readable form, for test failures and diagnostics.
    [[nodiscard]] QString describe() const;

private:
    std::variant<std::monostate, NullTag, bool, double, QString, DateTag, std::shared_ptr<QByteArray>,
                 std::shared_ptr<ValueObject>, std::shared_ptr<ValueList>, std::shared_ptr<ObservableList>,
                 std::shared_ptr<RecordBase>>
        m_data;
};

// A key/value object. Members keep the order in which they were first set. A typed object whose
// alias names no registered record class arrives as a ValueObject that keeps its alias.
class ValueObject final
{
public:
    using Member = std::pair<QString, Value>;

    ValueObject() = default;
    explicit ValueObject(QString alias) : m_alias(std::move(alias)) {}

    [[nodiscard]] const QString& alias() const { return m_alias; }
    void setAlias(QString alias) { m_alias = std::move(alias); }

    [[nodiscard]] const Value* find(QStringView key) const;
    [[nodiscard]] Value value(QStringView key) const; // undefined when absent
    [[nodiscard]] bool contains(QStringView key) const { return find(key) != nullptr; }
    void insert(const QString& key, Value value); // replaces an existing member in place
    bool remove(QStringView key);
    void reserve(std::size_t n) { m_members.reserve(n); }

    [[nodiscard]] const std::vector<Member>& members() const { return m_members; }
    [[nodiscard]] std::size_t size() const { return m_members.size(); }
    [[nodiscard]] bool empty() const { return m_members.empty(); }

private:
    QString m_alias;
    std::vector<Member> m_members;
};

} // namespace platform::model
