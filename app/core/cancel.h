#pragma once
// Long work that the user may stop. The work asks a check between its steps
// (and between the bands of a long pixel loop); when the check says stop, it
// throws Cancelled and leaves nothing half done behind. A check may be asked
// from several threads at once.

#include <functional>

namespace trevanox {

// True once the work should stop; an empty check never stops.
using CancelCheck = std::function<bool()>;

// Thrown by work that stopped because its check said so. Deliberately not a
// std::exception: handlers that turn failures into messages let it pass.
struct Cancelled {};

inline bool is_cancelled(const CancelCheck& check)
{
    return check && check();
}

inline void throw_if_cancelled(const CancelCheck& check)
{
    if (is_cancelled(check))
        throw Cancelled{};
}

}  // namespace trevanox
