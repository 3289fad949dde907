/*
 * Maps aliases to record classes in a vector searched from the front, holding one entry per alias
 * because registering a known alias overwrites its entry in place.
 */
#include "platform/model/ClassAliasRegistry.h"

namespace platform::model {

ClassAliasRegistry& ClassAliasRegistry::instance()
{
    static ClassAliasRegistry registry;
    return registry;
}

const RecordClass* ClassAliasRegistry::lookup(QStringView alias) const
{
    for (const auto& [name, recordClass] : m_entries) {
        if (name == alias)
            return recordClass;
    }
    return nullptr;
}

void ClassAliasRegistry::registerClassAlias(const QString& alias, const RecordClass* recordClass)
{
    for (auto& entry : m_entries) {
        if (entry.first == alias) {
            // Appending instead would leave lookup finding the older class.
            entry.second = recordClass;
            return;
        }
    }
    m_entries.emplace_back(alias, recordClass);
}

} // namespace platform::model
