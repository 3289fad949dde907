#pragma once

#include "platform/model/RecordBase.h"
#include "platform/model/RecordClass.h"

// Record classes for the remoting tests, independent of the app's records.
namespace remotingtest {

inline std::shared_ptr<platform::model::RecordBase> makeRecord(const platform::model::RecordClass& recordClass)
{
    return std::make_shared<platform::model::RecordBase>(recordClass);
}

// A line of a test invoice: two numbers and a text.
inline const platform::model::RecordClass& lineClass()
{
    using platform::model::FieldKind;
    static const platform::model::RecordClass cls {QStringLiteral("test.Line"),
        {{QStringLiteral("amount"), FieldKind::Number}, {QStringLiteral("seq"), FieldKind::Number},
            {QStringLiteral("note"), FieldKind::Text}},
        [] { return makeRecord(lineClass()); }};
    return cls;
}

// An invoice: every field kind, the collection holding lines.
inline const platform::model::RecordClass& invoiceClass()
{
    using platform::model::FieldKind;
    static const platform::model::RecordClass cls {QStringLiteral("test.Invoice"),
        {{QStringLiteral("code"), FieldKind::Text}, {QStringLiteral("total"), FieldKind::Number},
            {QStringLiteral("status"), FieldKind::Untyped}, {QStringLiteral("lines"), FieldKind::Collection},
            {QStringLiteral("picture"), FieldKind::Untyped}},
        [] { return makeRecord(invoiceClass()); }};
    return cls;
}

// Thirteen text fields, the shape of a branch list entry.
inline const platform::model::RecordClass& branchClass()
{
    using platform::model::FieldKind;
    static const platform::model::RecordClass cls = [] {
        platform::model::RecordClass c;
        c.alias = QStringLiteral("test.Branch");
        for (int i = 0; i < 12; ++i)
            c.fields.push_back({QStringLiteral("field_%1").arg(i), FieldKind::Text});
        c.fields.push_back({QStringLiteral("resultado"), FieldKind::Untyped});
        c.create = [] { return makeRecord(branchClass()); };
        return c;
    }();
    return cls;
}

} // namespace remotingtest
