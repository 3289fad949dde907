#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHashFunctions>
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
    enum class Kind : std::uint8_t {
        Undefined,
        Null,
        Boolean,
        Number,
        Text,
        Date,
        Bytes,
        Object,
        List,
        Collection,
        Record
    };

    struct NullTag
    { };
    struct DateTag
    {
        double msSinceEpoch = 0; // UTC, as AMF carries dates
    };

    constexpr Value() noexcept { } // undefined
    constexpr Value(std::nullptr_t) noexcept
        : m_kind(Kind::Null)
    { }
    Value(bool b) noexcept
        : m_kind(Kind::Boolean)
    {
        m_u.boolean = b;
    }
    Value(double d) noexcept
        : m_kind(Kind::Number)
    {
        m_u.number = d;
    }
    template <std::integral I>
    requires(!std::is_same_v<I, bool>) Value(I i)
    noexcept
        : Value(static_cast<double>(i))
    { }
    Value(const QString& s)
        : m_kind(Kind::Text)
    {
        new (&m_u.text) QString(s);
    }
    Value(QString&& s) noexcept
        : m_kind(Kind::Text)
    {
        new (&m_u.text) QString(std::move(s));
    }
    Value(const char*) = delete; // would silently become a bool
    // A text held without a count of its own: its storage is kept alive by what holds the value, for
    // as long as the value stays where it was made (the fields of a decoded record, whose record keeps
    // the reply's texts). header, data and size are those of a QString. A copy or a move of the value
    // holds its text as any value does; the value itself must be made in its place.
    struct UncountedText
    {
        QTypedArrayData<char16_t>* header = nullptr;
        const char16_t* data = nullptr;
        qsizetype size = 0;
    };
    explicit Value(UncountedText text) noexcept
        : m_kind(Kind::Text)
        , m_uncounted(true)
    {
        new (&m_u.text) QString(QString::DataPointer(text.header, const_cast<char16_t*>(text.data), text.size));
    }
    Value(std::shared_ptr<QByteArray> bytes) noexcept;
    Value(std::shared_ptr<ValueObject> object) noexcept;
    Value(std::shared_ptr<ValueList> list) noexcept;
    Value(std::shared_ptr<ObservableList> collection) noexcept;
    template <typename R>
    requires std::is_convertible_v<R*, RecordBase*> Value(std::shared_ptr<R> record)
    noexcept
    {
        if (record) {
            new (&m_u.record) std::shared_ptr<RecordBase>(std::move(record));
            m_kind = Kind::Record;
        } else {
            m_kind = Kind::Null;
        }
    }

    // Scalars and texts are copied inline; the shared kinds out of line.
    Value(const Value& other)
        : m_kind(other.m_kind)
    {
        constructFrom(other);
    }
    // What was moved from is undefined.
    Value(Value&& other) noexcept
        : m_kind(other.m_kind)
    {
        moveFrom(other);
        other.leftEmpty();
    }
    Value& operator=(const Value& other)
    {
        if (this == &other)
            return *this;
        if (m_kind == Kind::Text && other.m_kind == Kind::Text && !m_uncounted) {
            m_u.text = other.m_u.text;
            return *this;
        }
        if (holdsShared(m_kind)) {
            // What this holds may own `other` (an element of a held list): copy before letting go.
            Value copy(other);
            return *this = std::move(copy);
        }
        destroy();
        m_kind = other.m_kind;
        constructFrom(other);
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (holdsShared(m_kind)) {
            Value moved(std::move(other));
            destroy();
            m_kind = moved.m_kind;
            moveFrom(moved);
            moved.leftEmpty();
            return *this;
        }
        destroy();
        m_kind = other.m_kind;
        moveFrom(other);
        other.leftEmpty();
        return *this;
    }
    ~Value() { destroy(); }

    static Value null() { return Value(nullptr); }
    static Value date(double msSinceEpoch);
    static Value bytes(QByteArray data);
    static Value object(); // a new empty key/value object
    static Value list(ValueList items = {});

    [[nodiscard]] Kind kind() const { return m_kind; }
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
    [[nodiscard]] const QString* textIf() const { return m_kind == Kind::Text ? &m_u.text : nullptr; }
    [[nodiscard]] std::shared_ptr<QByteArray> asBytes() const;
    [[nodiscard]] std::shared_ptr<ValueObject> asObject() const;
    [[nodiscard]] std::shared_ptr<ValueList> asList() const;
    [[nodiscard]] std::shared_ptr<ObservableList> asCollection() const;
    [[nodiscard]] std::shared_ptr<RecordBase> asRecord() const;
    template <typename R> [[nodiscard]] std::shared_ptr<R> asRecordOf() const
    {
        return std::dynamic_pointer_cast<R>(asRecord());
    }

    // Member of a key/value object by key; undefined when this is no object or has no such member.
    [[nodiscard]] Value get(QStringView key) const;

    // The identity rule of the record model (see the class comment).
    [[nodiscard]] static bool same(const Value& a, const Value& b);

    // A short human-readable form, for test failures and diagnostics.
    [[nodiscard]] QString describe() const;
    // Its first atMost characters, without writing out the rest of a large value.
    [[nodiscard]] QString describe(qsizetype atMost) const;

private:
    static bool holdsShared(Kind kind) { return kind >= Kind::Bytes; }
    void describeInto(QString& out, qsizetype atMost) const;
    void copyScalar(const Value& other) noexcept
    {
        if (m_kind == Kind::Boolean)
            m_u.boolean = other.m_u.boolean;
        else if (m_kind == Kind::Number || m_kind == Kind::Date)
            m_u.number = other.m_u.number;
    }
    void copyShared(const Value& other);
    // Leaves the other's shared_ptr empty.
    void moveShared(Value& other) noexcept;
    void destroyShared();
    // Both expect m_kind set to the other's kind and nothing held, and leave this counted.
    void constructFrom(const Value& other)
    {
        if (m_kind == Kind::Text)
            new (&m_u.text) QString(other.m_u.text);
        else if (holdsShared(m_kind))
            copyShared(other);
        else
            copyScalar(other);
    }
    void moveFrom(Value& other) noexcept
    {
        if (m_kind == Kind::Text) {
            if (other.m_uncounted)
                new (&m_u.text) QString(other.m_u.text); // a count of its own: it may go anywhere now
            else
                new (&m_u.text) QString(std::move(other.m_u.text));
        } else if (holdsShared(m_kind)) {
            moveShared(other);
        } else {
            copyScalar(other);
        }
    }
    // After a move: what was held went to the other value (an uncounted text was never this one's).
    void leftEmpty() noexcept
    {
        m_kind = Kind::Undefined;
        m_uncounted = false;
    }
    void destroy()
    {
        if (m_kind == Kind::Text) {
            if (!m_uncounted)
                m_u.text.~QString();
            leftEmpty();
        } else if (holdsShared(m_kind)) {
            destroyShared();
        }
    }

    // A tagged union: copying and destroying a scalar or a text costs no dispatch through a table.
    union Storage {
        constexpr Storage() noexcept
            : number(0)
        { }
        ~Storage() { }
        bool boolean;
        double number; // also a date's milliseconds since the epoch
        QString text;
        std::shared_ptr<QByteArray> bytes;
        std::shared_ptr<ValueObject> object;
        std::shared_ptr<ValueList> list;
        std::shared_ptr<ObservableList> collection;
        std::shared_ptr<RecordBase> record;
    };
    Storage m_u;
    Kind m_kind = Kind::Undefined;
    bool m_uncounted = false; // a text that holds no count on its storage (see UncountedText)
};

// A key/value object. Members keep the order in which they were first set; setting a member again
// replaces its value in place. A typed object whose alias names no registered record class arrives
// as a ValueObject that keeps its alias. Small objects are searched in order; a large one keeps an
// index by key, so that filling it stays linear in its size (a reply may carry 80,000 members).
class ValueObject final
{
public:
    using Member = std::pair<QString, Value>;

    ValueObject() = default;
    explicit ValueObject(QString alias)
        : m_alias(std::move(alias))
    { }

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
    // Up to this size a scan is cheaper than the index.
    static constexpr std::size_t kIndexedFrom = 16;
    static constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;
    [[nodiscard]] std::size_t indexOf(QStringView key) const; // size() when absent
    void rebuildIndex();
    void addToIndex(std::size_t member);

    QString m_alias;
    std::vector<Member> m_members;
    // Open addressing by the key's hash: each slot holds a member's place, or kEmptySlot. Empty while
    // the object is small; kept at most half full, so that filling a large object costs no allocation
    // per member.
    std::vector<std::uint32_t> m_index;
};

} // namespace platform::model
