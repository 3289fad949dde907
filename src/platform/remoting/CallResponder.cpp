/*
 * Forwards the replies of tokens to listeners through a shared state that the responder owns and
 * the token callbacks only observe.
 */
#include "platform/remoting/CallResponder.h"

namespace platform::remoting {

struct CallResponder::State
{
    AsyncTokenPtr token;
    model::Value lastResult;
    model::Listeners<ResultEvent> resultListeners;
    model::Listeners<FaultEvent> faultListeners;
};

CallResponder::CallResponder()
    : m_state(std::make_shared<State>())
{ }

// The tokens hold only weak links to the state, so a late reply finds nobody to tell.
CallResponder::~CallResponder() = default;

void CallResponder::setToken(AsyncTokenPtr token)
{
    // Copied, not moved, as the token is used again below. A null token clears the current one and
    // keeps lastResult.
    m_state->token = token;
    if (!token)
        return;
    // A strong pointer would form a cycle: state, token, responder callback, state.
    const std::weak_ptr<State> weak = m_state;
    token->addResponder(
        [weak](const ResultEvent& event) {
            // The lock keeps the state alive while listeners run, even if one destroys the
            // responder.
            if (const auto state = weak.lock()) {
                state->lastResult = event.result;
                state->resultListeners.dispatch(event);
            }
        },
        [weak](const FaultEvent& event) {
            // A fault leaves lastResult as it was.
            if (const auto state = weak.lock())
                state->faultListeners.dispatch(event);
        });
}

const AsyncTokenPtr& CallResponder::token() const
{
    return m_state->token;
}

const model::Value& CallResponder::lastResult() const
{
    return m_state->lastResult;
}

model::Listeners<ResultEvent>& CallResponder::onResult()
{
    return m_state->resultListeners;
}

model::Listeners<FaultEvent>& CallResponder::onFault()
{
    return m_state->faultListeners;
}

} // namespace platform::remoting
