/*
 * Converts the window's 0 to 100 volume into engine levels and gains; every function here is pure
 * and independent.
 */
#include "playback/VolumeLevels.h"

#include "foundation/Common.h"

#include <algorithm>
#include <cmath>

namespace quendra {

int ScpLevelForVolume(int volume) {
    return RoundHalfEven((std::clamp(volume, 0, 100) - 100) * 0.4);
}

// From level -10 to -20 the delta is 1000, giving {down, 1000}; equal levels give {up, 0}.
ScpVolumeChange ScpVolumeChangeFor(int fromLevel, int toLevel) {
    const int delta = (fromLevel - toLevel) * 100;
    if (delta > 0)
        return {true, delta};
    return {false, -delta};
}

double LinearGainForMillibels(int millibels) {
    return std::pow(10.0, millibels / 2000.0);
}

double CubicVolumeForPercent(int volume) {
    if (volume <= 0)
        return 0;
    // Volume 50 gives -2000 millibels, so 100 times 10^(-1/3), about 46.4.
    const double millibels = (std::min(volume, 100) - 100) * 40.0;
    return 100.0 * std::pow(10.0, millibels / 6000.0);
}

} // namespace quendra
