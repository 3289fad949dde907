#pragma once

#include <vector>

#include <QString>

namespace platform::model {

// One entry a check answers for a failing value.
struct ValidationResult
{
    bool isError = true;
    QString subField;
    QString errorCode;
    QString errorMessage;
};

using ValidationResults = std::vector<ValidationResult>;

} // namespace platform::model
