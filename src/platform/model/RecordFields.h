/*
 * Expands one field list several times, so a field's enumerator, its entry in the field table and
 * its accessors cannot drift apart. The enumerator is the index that RecordBase uses both for the
 * record's stored values and for the class's field specs, which makes list order significant.
 * Accessors hold no state: reads go to the stored value, and writes pass through writeField, which
 * applies the kind's rule and announces real changes. The expanding class therefore has to derive
 * from RecordBase.
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/model/ObservableList.h"
#include "platform/model/RecordClass.h"
#include "platform/model/Value.h"

// A record kind declares its fields once, as a list macro of (name, kind) pairs in field order:
//
//     #define VOEXAMPLE_FIELDS(F) F(co_banco, Text) F(mo_cheq, Number) F(resultado, Untyped)
//
// TRUNEL_RECORD_FIELDS(VOExample, VOEXAMPLE_FIELDS) inside the record's base class then gives the
// field places (Fields::co_banco), the field table, the entity name and one typed accessor pair per
// field: co_banco() / set_co_banco(). Kinds: Text (std::optional<QString>), Untyped (Value), Number
// (double) and Collection (an ObservableList; the setter throws RecordModelError for what is no list).

#define TRUNEL_FIELD_COUNT_ONE(name, kind) +1
// Each entry contributes +1, so three fields give (0 +1 +1 +1) = 3 and an empty list gives 0. The
// result is a constant expression that needs no Fields, so it can serve as a template argument in
// the class's own base clause. RecordWith's N has to equal the number of field specs, because
// attach() constructs one value per spec in storage sized by N.
#define TRUNEL_FIELD_COUNT(list) (0 list(TRUNEL_FIELD_COUNT_ONE))

// The trailing comma lets entries follow one another and lets count come last. In the example list
// co_banco is 0, mo_cheq 1, resultado 2 and count 3.
#define TRUNEL_FIELD_PLACE(name, kind) name,
#define TRUNEL_FIELD_SPEC(name, kind)                                                                                  \
    ::platform::model::FieldSpec {QStringLiteral(#name), ::platform::model::FieldKind::kind},

// The getter returns a copy, or nullopt when no text is held. Setting nullopt stores null, and
// setting the text already held announces nothing.
#define TRUNEL_FIELD_ACCESSORS_Text(name)                                                                              \
    [[nodiscard]] std::optional<QString> name() const                                                                  \
    {                                                                                                                  \
        return text(Fields::name);                                                                                     \
    }                                                                                                                  \
    void set_##name(std::optional<QString> value)                                                                      \
    {                                                                                                                  \
        setText(Fields::name, std::move(value));                                                                       \
    }
// The getter returns a reference into the record's storage: a later write shows through it, and it
// must not outlive the record. An undefined value is stored as null.
#define TRUNEL_FIELD_ACCESSORS_Untyped(name)                                                                           \
    [[nodiscard]] const ::platform::model::Value& name() const                                                         \
    {                                                                                                                  \
        return fieldValue(Fields::name);                                                                               \
    }                                                                                                                  \
    void set_##name(const ::platform::model::Value& value)                                                             \
    {                                                                                                                  \
        (void)writeField(Fields::name, value); /* only a collection field refuses a value */                           \
    }
// A new value is stored only if it differs from the held one by more than 0.0001: with 10.0 held,
// 10.00005 is dropped and 10.001 is stored. A NaN is dropped too.
#define TRUNEL_FIELD_ACCESSORS_Number(name)                                                                            \
    [[nodiscard]] double name() const                                                                                  \
    {                                                                                                                  \
        return number(Fields::name);                                                                                   \
    }                                                                                                                  \
    void set_##name(double value)                                                                                      \
    {                                                                                                                  \
        setNumber(Fields::name, value);                                                                                \
    }
// The setter takes a Value because a plain list, an ObservableList and null are all accepted. A
// plain list is put into a new ObservableList, so the getter then returns that object. When the
// setter throws, the field keeps its previous value.
#define TRUNEL_FIELD_ACCESSORS_Collection(name)                                                                        \
    [[nodiscard]] std::shared_ptr<::platform::model::ObservableList> name() const                                      \
    {                                                                                                                  \
        return collection(Fields::name);                                                                               \
    }                                                                                                                  \
    void set_##name(const ::platform::model::Value& value)                                                             \
    {                                                                                                                  \
        setCollection(Fields::name, value);                                                                            \
    }
// Pasting the kind onto the prefix selects the accessor macro at compile time, so a new kind needs
// its own macro here as well as a FieldKind enumerator.
#define TRUNEL_FIELD_ACCESSORS(name, kind) TRUNEL_FIELD_ACCESSORS_##kind(name)

// The enumerators sit inside Fields so that they don't collide with the accessors of the same
// name. A field cannot be called count, which would repeat the last enumerator, nor take the name
// of a RecordBase helper such as text or number, since its accessor would hide the helper the
// other accessors call. PublicRecord reads entityName() and fieldSpecs() from its derived class,
// so they must not be private.
#define TRUNEL_RECORD_FIELDS(entity, list)                                                                             \
    struct Fields                                                                                                      \
    {                                                                                                                  \
        enum : std::size_t { list(TRUNEL_FIELD_PLACE) count };                                                         \
    };                                                                                                                 \
    static QString entityName()                                                                                        \
    {                                                                                                                  \
        return QStringLiteral(#entity);                                                                                \
    }                                                                                                                  \
    static std::vector<::platform::model::FieldSpec> fieldSpecs()                                                      \
    {                                                                                                                  \
        return {list(TRUNEL_FIELD_SPEC)};                                                                              \
    }                                                                                                                  \
    list(TRUNEL_FIELD_ACCESSORS)
