#pragma once

namespace platform::ui {

// What every skin has: the component that wears it (its host, which sets it) and a current state
// that its host moves it through. A skin starts in the first state of its State enumeration.
template <typename Host, typename State> class SkinBase
{
public:
    virtual ~SkinBase() = default;
    SkinBase(const SkinBase&) = delete;
    SkinBase& operator=(const SkinBase&) = delete;

    [[nodiscard]] State currentState() const { return m_state; }
    void setCurrentState(State state)
    {
        if (state == m_state)
            return;
        m_state = state;
        enterState(state);
    }

    [[nodiscard]] Host* hostComponent() const { return m_host; }

protected:
    SkinBase() = default;
    virtual void enterState(State /*state*/) { }

private:
    friend Host;
    Host* m_host = nullptr;
    State m_state {};
};

} // namespace platform::ui
