#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/model/EntityMetadata.h"
#include "platform/model/PropertyChangeEvent.h"
#include "platform/model/RecordBase.h"

// Readable QString output in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Records every change event of a record and of its metadata object, in the order they arrive.
class EventLog
{
public:
    explicit EventLog(platform::model::RecordBase& record)
    {
        record.changes().subscribe([this](const platform::model::PropertyChangeEvent& e) { m_events.push_back(e); });
        record.metadata()->changes().subscribe(
            [this](const platform::model::PropertyChangeEvent& e) { m_events.push_back(e); });
    }

    [[nodiscard]] QStringList names() const
    {
        QStringList out;
        for (const auto& e : m_events)
            out << e.property;
        return out;
    }
    [[nodiscard]] const std::vector<platform::model::PropertyChangeEvent>& events() const { return m_events; }
    [[nodiscard]] int count(const QString& property) const
    {
        int n = 0;
        for (const auto& e : m_events)
            n += e.property == property ? 1 : 0;
        return n;
    }
    void clear() { m_events.clear(); }

private:
    std::vector<platform::model::PropertyChangeEvent> m_events;
};

// The texts of a list value, for comparisons.
inline QStringList texts(const platform::model::ValueList& list)
{
    QStringList out;
    for (const auto& v : list)
        out << (v.isText() ? v.toText() : v.describe());
    return out;
}

inline QStringList texts(const std::shared_ptr<platform::model::ValueList>& list)
{
    return list ? texts(*list) : QStringList {QStringLiteral("<null>")};
}

// A factory of records of one kind, for tables of cases over several kinds.
template <typename R> std::function<std::shared_ptr<platform::model::RecordBase>()> maker()
{
    return [] { return std::shared_ptr<platform::model::RecordBase>(R::create()); };
}
