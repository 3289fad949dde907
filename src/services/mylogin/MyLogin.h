#pragma once

#include "services/mylogin/Super_MyLogin.h"

// The proxy of the gateway service "MyLogin" that the screens create: it sends to the gateway URL
// setting, read once here.
class MyLogin final : public Super_MyLogin
{
public:
    // Completes the construction: C++ runs no override from the base's constructor.
    MyLogin() { initializeService(); }

protected:
    void preInitializeService() override;
};
