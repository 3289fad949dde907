#pragma once

#include "platform/model/EntityMetadata.h"

namespace valueObjects {

// The self-description of VORelacionCheque: all of it comes from the record's declared fields.
class VORelacionChequeEntityMetadata final : public platform::model::EntityMetadata
{
public:
    using EntityMetadata::EntityMetadata;
};

} // namespace valueObjects
