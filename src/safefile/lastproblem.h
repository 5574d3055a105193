#pragma once

// What every unit of the file layer shares: the last failed call's errno in
// the layer's terms. Not part of the layer's interface (safefile.h).

#include "safefile/safefile.h"

#include <cerrno>

namespace safefile::detail
{
inline Result LastProblem(bool writing)
{
    return ResultOf(errno, writing);
}

} // namespace safefile::detail
