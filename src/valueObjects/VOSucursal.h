#pragma once

#include "platform/model/PublicRecord.h"
#include "valueObjects/Super_VOSucursal.h"

namespace valueObjects {

// The public class of the record, registered under the alias "VOSucursal".
class VOSucursal final : public platform::model::PublicRecord<VOSucursal, Super_VOSucursal>
{ };

} // namespace valueObjects
