#pragma once

#include "services/sucursal/Super_Sucursal.h"

// The proxy of the gateway service "Sucursal" that the screens create: it sends to the gateway URL
// setting, read once here.
class Sucursal final : public Super_Sucursal
{
public:
    // Completes the construction: C++ runs no override from the base's constructor.
    Sucursal() { initializeService(); }

protected:
    void preInitializeService() override;
};
