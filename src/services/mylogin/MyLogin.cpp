#include "services/mylogin/MyLogin.h"

#include "Trunel.h"

void MyLogin::preInitializeService()
{
    Super_MyLogin::preInitializeService();
    client().setEndpoint(Trunel::ENDPOINT);
}
