/*
 * Adds the client's endpoint, taken from AppSettings, to the base's setup.
 */
#include "services/sucursal/Sucursal.h"

#include "AppSettings.h"

void Sucursal::preInitializeService()
{
    Super_Sucursal::preInitializeService();
    client().setEndpoint(AppSettings::ENDPOINT);
}
