#pragma once

#include <memory>

#include "platform/model/EntityTables.h"
#include "platform/model/RecordArena.h"
#include "platform/model/RecordBase.h"
#include "platform/model/RecordClass.h"

namespace platform::model {

// The public class of a record kind: Self derives from PublicRecord<Self, Super>, where Super is the
// kind's base with its fields. It adds only the alias registration. The first use of the class (its
// first record, a class-level call, or naming it through recordType()) registers the alias, once;
// an alias registered before keeps its class.
template <typename Self, typename Super> class PublicRecord : public Super
{
public:
    PublicRecord()
        : Super(kind().tables)
    { }

    static std::shared_ptr<Self> create() { return std::make_shared<Self>(); }

    // The class as the remoting client knows it.
    static const RecordClass& recordType() { return kind().recordClass; }

    // Registers the alias, then the records this one's fields hold.
    static void _initRemoteClassAlias()
    {
        Super::initRemoteClassAliasSingle(recordType());
        Super::initRemoteClassAliasAllRelated();
    }
    // The alias alone: what a related record's registration calls.
    static void initRemoteClassAliasSingleChild() { Super::initRemoteClassAliasSingle(recordType()); }

private:
    struct Kind
    {
        Kind()
            : recordClass {Super::entityName(), Super::fieldSpecs(),
                [] { return std::shared_ptr<RecordBase>(PublicRecord::create()); },
                [](RecordArena& arena) { return std::shared_ptr<RecordBase>(arena.make<Self>()); }}
            , tables(recordClass, Super::MetadataType::collectionBases())
        {
            Super::initRemoteClassAliasSingle(recordClass);
        }

        RecordClass recordClass;
        EntityTables tables;
    };

    static const Kind& kind()
    {
        static const Kind k;
        return k;
    }
};

} // namespace platform::model
