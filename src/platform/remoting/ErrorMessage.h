/*
 * Carries the details of a failed call from the decoded reply to the caller: HttpsChannel reads it
 * with fromValue() and passes on the Fault that toFault() makes.
 */
#pragma once

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/Fault.h"
#include "platform/remoting/Result.h"

namespace platform::remoting {

// The failure reply to a message: flex.messaging.messages.ErrorMessage, sent to "/N/onStatus".
struct ErrorMessage : AcknowledgeMessage
{
    static constexpr char16_t Alias[] = u"flex.messaging.messages.ErrorMessage";

    QString faultCode;
    QString faultString;
    QString faultDetail;
    model::Value rootCause;
    model::Value extendedData;

    // extendedData and the members inherited from AcknowledgeMessage are not carried into the
    // Fault.
    [[nodiscard]] Fault toFault() const { return {faultCode, faultString, faultDetail, rootCause}; }

    [[nodiscard]] model::Value toValue() const;
    [[nodiscard]] static Result<ErrorMessage> fromValue(const model::Value& value);
};

} // namespace platform::remoting
