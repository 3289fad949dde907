#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/FaultEvent.h"
#include "platform/remoting/ResultEvent.h"

namespace platform::remoting {

// One call in flight, handed back at once by the client. The reply or the fault arrives later on
// the UI thread and goes to every responder added to the token, in the order they were added;
// a responder added after the reply hears nothing of it.
class AsyncToken final : public std::enable_shared_from_this<AsyncToken>
{
public:
    using ResultHandler = std::function<void(const ResultEvent&)>;
    using FaultHandler = std::function<void(const FaultEvent&)>;

    explicit AsyncToken(QString operationName, QString messageId = {});
    AsyncToken(const AsyncToken&) = delete;
    AsyncToken& operator=(const AsyncToken&) = delete;

    [[nodiscard]] const QString& operationName() const { return m_operationName; }
    [[nodiscard]] const QString& messageId() const { return m_messageId; }

    // The converted reply, once it has arrived; undefined before and after a fault.
    [[nodiscard]] const model::Value& result() const { return m_result; }
    [[nodiscard]] bool isComplete() const { return m_complete; }

    void addResponder(ResultHandler onResult, FaultHandler onFault);

    // Called by the client, once per token; a second call is ignored.
    void applyResult(model::Value result);
    void applyFault(Fault fault);

private:
    struct Responder
    {
        ResultHandler onResult;
        FaultHandler onFault;
    };

    QString m_operationName;
    QString m_messageId;
    model::Value m_result;
    bool m_complete = false;
    std::vector<Responder> m_responders;
};

using AsyncTokenPtr = std::shared_ptr<AsyncToken>;

} // namespace platform::remoting
