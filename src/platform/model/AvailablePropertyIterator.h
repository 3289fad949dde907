#pragma once

#include <cstddef>

#include <QString>

namespace platform::model {

class EntityMetadata;

// Walks a record's available fields in field order, as its metadata object reports them.
class AvailablePropertyIterator final
{
public:
    explicit AvailablePropertyIterator(const EntityMetadata& metadata);

    [[nodiscard]] bool hasNext() const;
    QString next(); // the next available field's name; a null text past the end

private:
    void skipUnavailable();

    const EntityMetadata* m_metadata;
    std::size_t m_position = 0;
};

} // namespace platform::model
