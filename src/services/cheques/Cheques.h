#pragma once

#include "services/cheques/Super_Cheques.h"

// The proxy of the gateway service "Cheques" that the screens create: it sends to the gateway URL
// setting, read once here.
class Cheques final : public Super_Cheques
{
public:
    // Completes the construction: C++ runs no override from the base's constructor.
    Cheques() { initializeService(); }

protected:
    void preInitializeService() override;
};
