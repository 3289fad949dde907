#pragma once

namespace platform::model {

// The style of every record field: an empty object nothing reads from.
class EmptyStyle final
{ };

} // namespace platform::model
