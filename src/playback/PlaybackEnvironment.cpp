/*
 * Start-up hooks that main() calls around making the QApplication; GStreamer is initialised only
 * when it is not yet initialised.
 */
#include "playback/PlaybackEnvironment.h"

#include <QCoreApplication>

#include <gst/gst.h>

#include <clocale>

namespace quendra {

void PreparePlaybackEnvironment() {
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}

void AfterApplicationCreated() {
    std::setlocale(LC_NUMERIC, "C");
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
}

} // namespace quendra
