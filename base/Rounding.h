#pragma once

#include <cmath>

// Nearest integer, halves to even: 12.5 gives 12, -2.5 gives -2, 5 stays 5. The one rounding of the tool:
// line timings, typed values and register words all round this way. It does not depend on the floating
// point rounding mode, which a library may have changed.
inline double roundHalfEven(double x)
{
    if (std::abs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return std::round(x);
}
