#include "services/deposito/Deposito.h"

#include "Trunel.h"

void Deposito::preInitializeService()
{
    Super_Deposito::preInitializeService();
    client().setEndpoint(Trunel::ENDPOINT);
}
