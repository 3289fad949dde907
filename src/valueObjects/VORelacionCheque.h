#pragma once

#include "platform/model/PublicRecord.h"
#include "valueObjects/Super_VORelacionCheque.h"

namespace valueObjects {

// The public class of the record, registered under the alias "VORelacionCheque".
class VORelacionCheque final : public platform::model::PublicRecord<VORelacionCheque, Super_VORelacionCheque>
{ };

} // namespace valueObjects
