/*
 * Forwards alias registration to VORelacionCheque, sparing the record's own header that include.
 */
#include "valueObjects/Super_VOCheques.h"

#include "valueObjects/VORelacionCheque.h"

namespace valueObjects {

void Super_VOCheques::initRemoteClassAliasAllRelated()
{
    VORelacionCheque::initRemoteClassAliasSingleChild();
}

} // namespace valueObjects
