#pragma once

#include <vector>

#include <QString>

#include "platform/model/RecordClass.h"

namespace platform::model {

// The registry of record classes by alias, through which the remoting client makes typed records. It
// lives with the records, which register themselves; the remoting layer only reads it. One per process,
// on the UI thread.
class ClassAliasRegistry final
{
public:
    static ClassAliasRegistry& instance();

    // The class registered under the alias, or nullptr.
    [[nodiscard]] const RecordClass* lookup(QStringView alias) const;
    // Registers the class under the alias, replacing any earlier registration; the records keep
    // the first registration by looking up before they register.
    void registerClassAlias(const QString& alias, const RecordClass* recordClass);
    // For tests that need an empty registry.
    void clear() { m_entries.clear(); }

private:
    ClassAliasRegistry() = default;
    std::vector<std::pair<QString, const RecordClass*>> m_entries;
};

} // namespace platform::model
