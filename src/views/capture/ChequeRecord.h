#pragma once

#include <memory>

#include "platform/model/Value.h"

namespace valueObjects {
class VOCheques;
}

// A new cheque record filled from the cheque data (`datosCheque`) as the capture screen sends it: the
// account parts cut from the account as typed (a shorter text gives shorter or empty parts), the
// serial, the amount (not a number leaves it at 0), the kind, the DNA text, the device identifier, and
// st_cheq "3" at a branch whose deposits are approved automatically, else "2".
[[nodiscard]] std::shared_ptr<valueObjects::VOCheques> chequeRecord(
    const platform::model::Value& datosCheque, bool aprobacionAutomatica);
