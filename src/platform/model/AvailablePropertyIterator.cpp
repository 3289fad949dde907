/*
 * Walks a metadata object's property names by position, always resting on an available field or at
 * the end, so hasNext needs only a bounds test.
 */
#include "platform/model/AvailablePropertyIterator.h"

#include "platform/model/EntityMetadata.h"

namespace platform::model {

AvailablePropertyIterator::AvailablePropertyIterator(const EntityMetadata& metadata)
    : m_metadata(&metadata)
{
    skipUnavailable();
}

bool AvailablePropertyIterator::hasNext() const
{
    return m_position < m_metadata->getProperties()->size();
}

QString AvailablePropertyIterator::next()
{
    if (!hasNext())
        return {};
    // The increment must precede the skip, which would otherwise stop on the field just returned.
    QString name = m_metadata->getProperties()->at(m_position++).toText();
    skipUnavailable();
    return name;
}

void AvailablePropertyIterator::skipUnavailable()
{
    const auto& properties = *m_metadata->getProperties();
    while (m_position < properties.size() && !m_metadata->isPropertyAvailable(m_position))
        ++m_position;
}

} // namespace platform::model
