/*
 * Points the CuentaDeposito proxy at the endpoint held in AppSettings.
 */
#include "services/cuentadeposito/CuentaDeposito.h"

#include "AppSettings.h"

void CuentaDeposito::preInitializeService()
{
    Super_CuentaDeposito::preInitializeService();
    client().setEndpoint(AppSettings::ENDPOINT);
}
