#pragma once

#include "platform/model/PublicRecord.h"
#include "valueObjects/Super_VODeposito.h"

namespace valueObjects {

// The public class of the record, registered under the alias "VODeposito".
class VODeposito final : public platform::model::PublicRecord<VODeposito, Super_VODeposito>
{ };

} // namespace valueObjects
