#pragma once

#include <vector>

#include <QString>

#include "platform/model/RecordClass.h"

namespace platform::remoting {

// The remoting client's registry of record classes by alias. One per process, on the UI thread.
class ClassAliasRegistry final
{
public:
    static ClassAliasRegistry& instance();

    // The class registered under the alias, or nullptr.
    [[nodiscard]] const model::RecordClass* lookup(QStringView alias) const;
    // Registers the class under the alias, replacing any earlier registration; the records keep
    // the first registration by looking up before they register.
    void registerClassAlias(const QString& alias, const model::RecordClass* recordClass);
    // For tests that need an empty registry.
    void clear() { m_entries.clear(); }

private:
    ClassAliasRegistry() = default;
    std::vector<std::pair<QString, const model::RecordClass*>> m_entries;
};

} // namespace platform::remoting
