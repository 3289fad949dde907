/*
 * Replaces the loopback endpoint set by the base constructor with AppSettings::ENDPOINT.
 */
#include "services/deposito/Deposito.h"

#include "AppSettings.h"

void Deposito::preInitializeService()
{
    Super_Deposito::preInitializeService();
    client().setEndpoint(AppSettings::ENDPOINT);
}
