#include "services/cheques/Cheques.h"

#include "Trunel.h"

void Cheques::preInitializeService()
{
    Super_Cheques::preInitializeService();
    client().setEndpoint(Trunel::ENDPOINT);
}
