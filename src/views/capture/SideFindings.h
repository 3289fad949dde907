#pragma once

#include <QString>

namespace platform::vision {
struct SideCheck;
}

// The warning against an accepted side: one short sentence per finding, the cheque's place in the crop
// first, then its focus, then its light; empty for a side that passed.
[[nodiscard]] QString sideWarning(const platform::vision::SideCheck& check);
