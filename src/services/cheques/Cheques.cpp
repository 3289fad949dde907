/*
 * Points the Cheques proxy at the endpoint held in AppSettings.
 */
#include "services/cheques/Cheques.h"

#include "AppSettings.h"

void Cheques::preInitializeService()
{
    Super_Cheques::preInitializeService();
    client().setEndpoint(AppSettings::ENDPOINT);
}
