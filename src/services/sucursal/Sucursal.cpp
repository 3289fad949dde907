#include "services/sucursal/Sucursal.h"

#include "Trunel.h"

void Sucursal::preInitializeService()
{
    Super_Sucursal::preInitializeService();
    client().setEndpoint(Trunel::ENDPOINT);
}
