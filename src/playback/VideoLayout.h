// Size and place of the picture panel in the video window, its zoom steps,
// the volume scale and the opening animation, as plain arithmetic.
#pragma once

namespace quendra {

struct PanelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PanelRect&) const = default;
};

struct VideoLayoutInput {
    int clientWidth = 0;
    int videoAreaTop = 0;    // where the area below the toolbar begins
    int videoAreaHeight = 0; // from there down to the status bar
    int baseWidth = 300;     // panel size at 100 %
    int baseHeight = 225;
    double zoom = 100;
    bool fitToWindow = false;
    int fitMargin = 10; // already scaled for the screen
};

inline constexpr double kZoomStep = 10;
inline constexpr double kSmallestZoom = 10;

int ZoomedSize(int base, double zoom);

// The panel centred in the area; a panel larger than the area gets a negative
// offset and is clipped.
PanelRect VideoPanelRect(const VideoLayoutInput& in);

// "Bigger" grows only while the zoomed height stays below the area's height.
double ZoomAfterBigger(double zoom, int baseHeight, int videoAreaHeight);
double ZoomAfterSmaller(double zoom);

// Trackbar position to the engines' volume scale 0 to 100.
int VolumePercentFromPosition(int position, int maximum);

// One step of the opening animation: the window grows around its centre, 20
// pixels at a time in each direction still below its designed size. Returns
// false once nothing is left to grow.
bool GrowTowardDesign(PanelRect& window, int designWidth, int designHeight);

} // namespace quendra
