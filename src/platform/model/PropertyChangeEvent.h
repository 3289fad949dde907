#pragma once

#include <QString>

#include "platform/model/Value.h"

namespace platform::model {

// A change of one property, announced by its source synchronously.
struct PropertyChangeEvent
{
    enum class Kind : std::uint8_t { Update };
    Kind kind = Kind::Update;
    const void* source = nullptr; // the record or metadata object that dispatched it
    QString property;
    Value oldValue;
    Value newValue;
};

} // namespace platform::model
