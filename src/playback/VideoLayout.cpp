/*
 * Computes the picture panel's rectangle, the zoom steps, the volume percentage and the window's
 * growth as arithmetic on integers and percentages.
 */
#include "playback/VideoLayout.h"

#include "foundation/Common.h"

namespace quendra {

int ZoomedSize(int base, double zoom) {
    return RoundHalfEven(base * zoom / 100.0);
}

PanelRect VideoPanelRect(const VideoLayoutInput& in) {
    PanelRect r;
    if (in.fitToWindow) {
        // Fit to window fills the area's height less the margin at 4 : 3, e.g. an area 250 high
        // with margin 10 gives 320 x 240.
        r.height = in.videoAreaHeight - in.fitMargin;
        r.width = RoundHalfEven(r.height / 3.0 * 4.0);
    } else {
        // Zoom is a percentage of the base size: 300 at 110 gives 330.
        r.width = ZoomedSize(in.baseWidth, in.zoom);
        r.height = ZoomedSize(in.baseHeight, in.zoom);
    }
    r.left = (in.clientWidth - r.width) / 2;
    r.top = (in.videoAreaHeight - r.height) / 2 + in.videoAreaTop;
    return r;
}

double ZoomAfterBigger(double zoom, int baseHeight, int videoAreaHeight) {
    if (ZoomedSize(baseHeight, zoom + kZoomStep) < videoAreaHeight)
        return zoom + kZoomStep;
    return zoom;
}

double ZoomAfterSmaller(double zoom) {
    // Steps down by 10 while above 10, so it stops at 10.
    return zoom > kSmallestZoom ? zoom - kZoomStep : zoom;
}

int VolumePercentFromPosition(int position, int maximum) {
    if (maximum <= 0)
        return 0;
    // e.g. position 20 of 40 gives 50; a maximum of zero or below gives 0.
    return RoundHalfEven(position * 100.0 / maximum);
}

bool GrowTowardDesign(PanelRect& window, int designWidth, int designHeight) {
    bool grew = false;
    if (window.width < designWidth) {
        window.left -= 10;
        window.width += 20;
        grew = true;
    }
    if (window.height < designHeight) {
        window.top -= 10;
        window.height += 20;
        grew = true;
    }
    return grew;
}

} // namespace quendra
