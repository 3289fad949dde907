#pragma once

#include "services/cuentadeposito/Super_CuentaDeposito.h"

// The proxy of the gateway service "CuentaDeposito" that the screens create: it sends to the gateway URL
// setting, read once here.
class CuentaDeposito final : public Super_CuentaDeposito
{
public:
    // Completes the construction: C++ runs no override from the base's constructor.
    CuentaDeposito() { initializeService(); }

protected:
    void preInitializeService() override;
};
