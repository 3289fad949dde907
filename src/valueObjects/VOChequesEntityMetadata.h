#pragma once

#include <vector>

#include "platform/model/EntityMetadata.h"

namespace valueObjects {

// The cheque record's self-description; its relation list holds cheque-relation records.
class VOChequesEntityMetadata final : public platform::model::EntityMetadata
{
public:
    using EntityMetadata::EntityMetadata;

    static std::vector<platform::model::EntityTables::CollectionBase> collectionBases()
    {
        return {{QStringLiteral("relacion"), QStringLiteral("valueObjects.VORelacionCheque")}};
    }
};

} // namespace valueObjects
