/*
 * Replaces the loopback endpoint set by the base constructor with AppSettings::ENDPOINT.
 */
#include "services/mylogin/MyLogin.h"

#include "AppSettings.h"

void MyLogin::preInitializeService()
{
    Super_MyLogin::preInitializeService();
    client().setEndpoint(AppSettings::ENDPOINT);
}
