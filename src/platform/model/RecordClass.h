#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

namespace platform::model {

class RecordBase;
class RecordArena;

enum class FieldKind : std::uint8_t {
    Text, // a text or null
    Untyped, // any value or null
    Number, // a 64-bit real, starts at 0
    Collection, // an observable list of records, or null
};

struct FieldSpec
{
    QString name;
    FieldKind kind = FieldKind::Text;
};

// One per record kind: its alias, its fields in declared order and how to make a new record.
// A class is identified by its address.
struct RecordClass
{
    QString alias;
    std::vector<FieldSpec> fields;
    std::function<std::shared_ptr<RecordBase>()> create;
    // The same record, made in a decoder's arena; null for a class that has no such way.
    std::shared_ptr<RecordBase> (*createIn)(RecordArena&) = nullptr;

    [[nodiscard]] int indexOf(QStringView name) const
    {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name)
                return static_cast<int>(i);
        }
        return -1;
    }
};

} // namespace platform::model
