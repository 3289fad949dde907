#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "platform/model/ValidationOutcome.h"
#include "platform/model/Value.h"

namespace platform::model {

// Wraps a check function with a required flag and a required-field message. It adds no entry of its
// own: the outcome holds exactly what the check answered, or no list when the check answered none.
class Validator final
{
public:
    using Check = std::function<std::shared_ptr<const ValidationResults>(const Value&)>;

    Validator(Check check, bool required, QString requiredFieldMessage)
        : m_check(std::move(check))
        , m_requiredFieldMessage(std::move(requiredFieldMessage))
        , m_required(required)
    { }

    [[nodiscard]] ValidationOutcome validate(const Value& value) const
    {
        std::shared_ptr<const ValidationResults> results = m_check(value);
        if (!results || results->empty())
            return {};
        return {std::move(results)};
    }

    [[nodiscard]] bool required() const { return m_required; }
    [[nodiscard]] const QString& requiredFieldMessage() const { return m_requiredFieldMessage; }

private:
    Check m_check;
    QString m_requiredFieldMessage;
    bool m_required;
};

} // namespace platform::model
