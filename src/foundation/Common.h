// Numeric helpers shared by the windows: rounding as the program does it
// everywhere (to the nearest integer, an exact half to the even neighbour).
#pragma once

#include <cmath>

namespace quendra {

inline int RoundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// A pixel size designed for 96 dots per inch, at the given dots per inch.
inline int ScaleValueByDpi(int value, double dpi) {
    return RoundHalfEven(value * dpi / 96.0);
}

} // namespace quendra
