#pragma once

#include <cstddef>

#include <QString>

namespace platform::model {

// Watches one property of a record: the record runs its listener for that field each time it
// dispatches a change of that property, and for no other. A watcher is an entry of its record kind's
// class-wide table, so attaching the watchers costs a record nothing.
struct PropertyWatcher
{
    QString property;
    std::size_t field = 0; // the watched field's place in the record's field order
};

} // namespace platform::model
