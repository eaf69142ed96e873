// Volume arithmetic of the two engines. The window speaks 0 to 100; the
// handle engine counts levels of 100 hundredths of a decibel below full
// volume (level 0 is full, -40 is 40 dB down).
#pragma once

namespace quendra {

int ScpLevelForVolume(int volume); // -40 .. 0

// The relative change that takes the handle engine from one level to another.
struct ScpVolumeChange {
    bool down = false;
    int amount = 0; // hundredths of a decibel, >= 0, a multiple of 100
    bool operator==(const ScpVolumeChange&) const = default;
};
ScpVolumeChange ScpVolumeChangeFor(int fromLevel, int toLevel);

// Gain of a linear volume control for a level in hundredths of a decibel.
double LinearGainForMillibels(int millibels);

// The widget engine's volume 0 to 100 on a cubic volume control (mpv's),
// giving the same decibels as the handle engine for the same window volume.
double CubicVolumeForPercent(int volume);

} // namespace quendra
