#pragma once

#include "platform/model/PublicRecord.h"
#include "valueObjects/Super_VOCuentaDeposito.h"

namespace valueObjects {

// The public class of the record, registered under the alias "VOCuentaDeposito".
class VOCuentaDeposito final : public platform::model::PublicRecord<VOCuentaDeposito, Super_VOCuentaDeposito>
{ };

} // namespace valueObjects
