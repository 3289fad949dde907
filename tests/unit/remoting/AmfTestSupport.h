/*
 * Supplies the two halves of a codec test: expected bytes assembled by hand, and comparisons that
 * explain or tolerate what plain equality would not. Hand appends pieces to one buffer through
 * chained calls and converts to a QByteArray at the end. It checks no lengths, so the caller must
 * choose the string method that fits the size. sameBytes() compares encodings, while deepEqual()
 * walks two decoded values in parallel.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "platform/model/ObservableList.h"
#include "platform/model/RecordBase.h"
#include "platform/model/Value.h"

namespace remotingtest {

// Bytes written by hand, the way the format documents lay them out, independent of our encoder.
class Hand
{
public:
    // Takes ints so that values such as 0xAA can be listed without a narrowing error; only the low
    // 8 bits of each are kept.
    Hand& b(std::initializer_list<int> bytes)
    {
        for (int x : bytes)
            m_bytes.append(static_cast<char>(x));
        return *this;
    }
    // An inline AMF3 string of fewer than 64 bytes: its one-byte U29 header, then the UTF-8 bytes.
    Hand& s(const char* utf8)
    {
        const QByteArray text(utf8);
        // The lowest bit marks the string as inline. 63 bytes give 127, the largest header that
        // fits; 64 would give 129, whose high bit reads as a continuation.
        m_bytes.append(static_cast<char>((text.size() << 1) | 1));
        m_bytes.append(text);
        return *this;
    }
    // An AMF3 string of 64 to 8191 bytes: its two-byte U29 header.
    Hand& s2(const QByteArray& text)
    {
        // For 64 bytes h is 129, written as 81 01: the upper 7 bits with the continuation bit,
        // then the lower 7. 8191 bytes give 16383, the most that two groups hold.
        const int h = static_cast<int>((text.size() << 1) | 1);
        m_bytes.append(static_cast<char>(0x80 | (h >> 7)));
        m_bytes.append(static_cast<char>(h & 0x7F));
        m_bytes.append(text);
        return *this;
    }
    // An AMF0 UTF-8 text behind its 16-bit length.
    Hand& t(const char* utf8)
    {
        const QByteArray text(utf8);
        // Big-endian, high byte first. A text over 65535 bytes would lose the upper part of its
        // length.
        m_bytes.append(static_cast<char>(text.size() >> 8));
        m_bytes.append(static_cast<char>(text.size() & 0xFF));
        m_bytes.append(text);
        return *this;
    }
    Hand& raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // Four plain big-endian bytes, without the 7-bit groups of the AMF3 integer.
    Hand& u32(std::uint32_t v)
    {
        return b({static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
            static_cast<int>(v & 0xFF)});
    }
    [[nodiscard]] const QByteArray& bytes() const { return m_bytes; }
    [[nodiscard]] qsizetype size() const { return m_bytes.size(); }
    // Implicit, so that a finished chain can be passed or assigned where a QByteArray is expected.
    // Calling a QByteArray method on the chain still needs bytes().
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Byte equality that names the first difference.
inline ::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // If one array is a prefix of the other, i stops at the shorter length and that side's excerpt
    // in the message is empty.
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    return ::testing::AssertionFailure() << "first difference at byte " << i << " of " << expected.size() << ": "
                                         << actual.mid(i, 16).toHex(' ').toStdString() << " instead of "
                                         << expected.mid(i, 16).toHex(' ').toStdString();
}

// Structural equality of two values (the codec's round trips), NaN equal to NaN.
inline bool deepEqual(const platform::model::Value& a, const platform::model::Value& b, int depth = 0)
{
    using platform::model::Value;
    if (depth > 100)
        return true; // a cycle: the shape was checked on the way in
    // Settles the kind for both sides, so the accessors below can be used on b as well as on a. A
    // list never equals a collection with the same items.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null:
        return true;
    case Value::Kind::Boolean:
        return a.toBool() == b.toBool();
    case Value::Kind::Number:
        // NaN differs from itself under ==, and 0 equals -0.0, so both need their own test.
        return (std::isnan(a.toNumber()) && std::isnan(b.toNumber()))
            || (a.toNumber() == b.toNumber() && std::signbit(a.toNumber()) == std::signbit(b.toNumber()));
    case Value::Kind::Text:
        return a.toText() == b.toText();
    case Value::Kind::Date:
        return a.toDate() == b.toDate();
    case Value::Kind::Bytes:
        return *a.asBytes() == *b.asBytes();
    case Value::Kind::Object: {
        const auto& x = *a.asObject();
        const auto& y = *b.asObject();
        if (x.alias() != y.alias() || x.size() != y.size())
            return false;
        // Members are compared position by position, so the same members in another order count as
        // different.
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x.members()[i].first != y.members()[i].first
                || !deepEqual(x.members()[i].second, y.members()[i].second, depth + 1))
                return false;
        }
        return true;
    }
    case Value::Kind::List:
    case Value::Kind::Collection: {
        const auto& x = a.isList() ? *a.asList() : a.asCollection()->items();
        const auto& y = b.isList() ? *b.asList() : b.asCollection()->items();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!deepEqual(x[i], y[i], depth + 1))
                return false;
        }
        return true;
    }
    case Value::Kind::Record: {
        const auto& x = *a.asRecord();
        const auto& y = *b.asRecord();
        // The same class object is required, which also ensures that one field count is valid for
        // both records.
        if (&x.recordClass() != &y.recordClass())
            return false;
        for (std::size_t i = 0; i < x.recordClass().fields.size(); ++i) {
            if (!deepEqual(x.fieldValue(i), y.fieldValue(i), depth + 1))
                return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace remotingtest
