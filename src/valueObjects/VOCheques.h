#pragma once

#include "platform/model/PublicRecord.h"
#include "valueObjects/Super_VOCheques.h"

namespace valueObjects {

// The public class of the record, registered under the alias "VOCheques".
class VOCheques final : public platform::model::PublicRecord<VOCheques, Super_VOCheques>
{ };

} // namespace valueObjects
