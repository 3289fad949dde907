#pragma once

#include <memory>

#include "platform/model/EventSource.h"
#include "platform/model/Value.h"
#include "platform/remoting/AsyncToken.h"
#include "platform/remoting/FaultEvent.h"
#include "platform/remoting/ResultEvent.h"

namespace platform::remoting {

// A screen's responder for one operation. It keeps the token it was given last and the last
// converted result, and raises a result or a fault event for the reply of every token it was ever
// given, in the order the replies arrive (an earlier token's late reply is delivered too).
// lastResult() is updated before the result event is raised. Destroying the responder detaches it
// from the tokens still in flight.
class CallResponder final
{
public:
    CallResponder();
    ~CallResponder();
    CallResponder(const CallResponder&) = delete;
    CallResponder& operator=(const CallResponder&) = delete;

    void setToken(AsyncTokenPtr token);
    [[nodiscard]] const AsyncTokenPtr& token() const;
    [[nodiscard]] const model::Value& lastResult() const;

    model::Listeners<ResultEvent>& onResult();
    model::Listeners<FaultEvent>& onFault();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform::remoting
