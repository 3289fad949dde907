#pragma once

#include <memory>

#include "platform/model/ValidationResult.h"

namespace platform::model {

// What a validator answers: no result list at all when the check found nothing, otherwise the
// check's entries in order.
struct ValidationOutcome
{
    std::shared_ptr<const ValidationResults> results;

    [[nodiscard]] bool passed() const { return !results; }
};

} // namespace platform::model
