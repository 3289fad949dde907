#pragma once

#include "platform/model/RecordFields.h"
#include "platform/model/RecordWith.h"
#include "valueObjects/ArrayEntityMetadata.h"

// clang-format off
#define ARRAY_FIELDS(F)
// clang-format on

namespace valueObjects {

// The field-less record some cheque-service replies are declared as; a record, not a list. Holds the fields and all
// behaviour; Array adds the alias.
class Super_Array : public platform::model::RecordWith<ArrayEntityMetadata, TRUNEL_FIELD_COUNT(ARRAY_FIELDS)>
{
public:
    TRUNEL_RECORD_FIELDS(Array, ARRAY_FIELDS)

protected:
    using RecordWith::RecordWith;
};

} // namespace valueObjects
