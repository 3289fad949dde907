#include "services/cuentadeposito/CuentaDeposito.h"

#include "Trunel.h"

void CuentaDeposito::preInitializeService()
{
    Super_CuentaDeposito::preInitializeService();
    client().setEndpoint(Trunel::ENDPOINT);
}
