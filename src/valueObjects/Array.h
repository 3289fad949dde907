#pragma once

#include "platform/model/PublicRecord.h"
#include "valueObjects/Super_Array.h"

namespace valueObjects {

// The public class of the record, registered under the alias "Array".
class Array final : public platform::model::PublicRecord<Array, Super_Array>
{ };

} // namespace valueObjects
