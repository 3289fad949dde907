/*
 * Delivers one outcome to the responders of a call. Whichever of applyResult() and applyFault()
 * comes first sets m_complete, and the other then does nothing.
 */
#include "platform/remoting/AsyncToken.h"

namespace platform::remoting {

AsyncToken::AsyncToken(QString operationName, QString messageId)
    : m_operationName(std::move(operationName))
    , m_messageId(std::move(messageId))
{ }

void AsyncToken::addResponder(ResultHandler onResult, FaultHandler onFault)
{
    m_responders.push_back({std::move(onResult), std::move(onFault)});
}

void AsyncToken::applyResult(model::Value result)
{
    if (m_complete)
        return;
    // Set before the handlers run, so a handler that applies another outcome is ignored.
    m_complete = true;
    m_result = std::move(result);
    // The token must be owned by a shared_ptr, or shared_from_this() throws.
    const ResultEvent event {m_result, shared_from_this()};
    // A responder may add another; those hear only later replies, so walk the ones there now.
    const std::size_t count = m_responders.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The handler is copied because a responder added during the call may reallocate the
        // vector.
        if (ResultHandler handler = m_responders[i].onResult)
            handler(event);
    }
}

void AsyncToken::applyFault(Fault fault)
{
    if (m_complete)
        return;
    m_complete = true;
    const FaultEvent event {std::move(fault), shared_from_this()};
    const std::size_t count = m_responders.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (FaultHandler handler = m_responders[i].onFault)
            handler(event);
    }
}

} // namespace platform::remoting
