#pragma once

#include "services/deposito/Super_Deposito.h"

// The proxy of the gateway service "Deposito" that the screens create: it sends to the gateway URL
// setting, read once here.
class Deposito final : public Super_Deposito
{
public:
    // Completes the construction: C++ runs no override from the base's constructor.
    Deposito() { initializeService(); }

protected:
    void preInitializeService() override;
};
