#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include "platform/model/EntityTables.h"
#include "platform/model/RecordBase.h"
#include "platform/model/Value.h"

namespace platform::model {

// A record kind's storage: its N fields and its metadata object live inside the record, so creating a
// record is one allocation for both. Metadata is the kind's EntityMetadata class.
template <typename Metadata, std::size_t N> class RecordWith : public RecordBase
{
public:
    using MetadataType = Metadata;

    // The metadata link (`_model`): set by the constructor, the same object for the record's whole life.
    [[nodiscard]] Metadata& _model() { return m_metadata; }
    [[nodiscard]] const Metadata& _model() const { return m_metadata; }

protected:
    explicit RecordWith(const EntityTables& tables)
        : RecordBase(tables)
        , m_metadata(*this, tables)
    {
        for (std::size_t i = 0; i < N; ++i) // a count known here: a few plain stores
            std::construct_at(values() + i, nullptr);
        attach(values(), m_metadata);
    }
    ~RecordWith() override { std::destroy_n(values(), N); }
    RecordWith(const RecordWith&) = delete;
    RecordWith& operator=(const RecordWith&) = delete;

private:
    // Raw storage: the constructor makes every field null in place, attach() sets the numbers' start.
    Value* values() { return reinterpret_cast<Value*>(m_storage); }

    alignas(Value) unsigned char m_storage[sizeof(Value) * std::max<std::size_t>(N, 1)];
    Metadata m_metadata;
};

} // namespace platform::model
