#pragma once

#include "platform/model/EntityMetadata.h"

namespace valueObjects {

// The self-description of VOUsuario: all of it comes from the record's declared fields.
class VOUsuarioEntityMetadata final : public platform::model::EntityMetadata
{
public:
    using EntityMetadata::EntityMetadata;
};

} // namespace valueObjects
