#pragma once

#include "platform/model/PublicRecord.h"
#include "valueObjects/Super_VOUsuario.h"

namespace valueObjects {

// The public class of the record, registered under the alias "VOUsuario".
class VOUsuario final : public platform::model::PublicRecord<VOUsuario, Super_VOUsuario>
{ };

} // namespace valueObjects
