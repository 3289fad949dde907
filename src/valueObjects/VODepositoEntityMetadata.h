#pragma once

#include "platform/model/EntityMetadata.h"

namespace valueObjects {

// The self-description of VODeposito: all of it comes from the record's declared fields.
class VODepositoEntityMetadata final : public platform::model::EntityMetadata
{
public:
    using EntityMetadata::EntityMetadata;
};

} // namespace valueObjects
