/*
 * Plays one network stream through a GStreamer playbin whose video passes a scaling bin into an X
 * window owned by a Qt widget. Open checks the address, swaps a radio playlist for its first
 * stream, builds the pipeline and prerolls it while pumping Qt events. Bus messages from any
 * thread only wake the Qt thread through one coalesced relay event. While opening, that event
 * drains the bus at once; afterwards the host is notified, and HandleGraphEvent turns the messages
 * into codes written to the shared PlayerEventRecord. Play, Stop and buffering share wantPlaying_
 * and buffering_.
 */
#include "playback/ScpPlayer.h"

#include "playback/EventPump.h"
#include "playback/PlaylistFetch.h"
#include "playback/StreamAddress.h"
#include "playback/VideoSurface.h"
#include "playback/VolumeLevels.h"

#include <gst/video/videooverlay.h>

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quendra {
namespace {

using namespace std::chrono_literals;

// A stalled server is given up after this long; the whole open after a little more.
constexpr guint kNetworkTimeoutSeconds = 10;
constexpr auto kOpenTimeout = 15s;
constexpr auto kPlaylistTimeout = 10s;
// Floor for millibels_: ChangeVolume clamps into [-10000, 0], so the volume never rises above
// full.
constexpr int kLowestMillibels = -10000;
// Cleared from playbin's flags in BuildPipeline, so embedded subtitles are not drawn over the
// picture.
constexpr guint kPlayFlagText = 1u << 2; // playbin's subtitle rendering

// Registered once; OnBusSync posts it to the player and event() picks it out from all other
// events.
const QEvent::Type kBusRelay = static_cast<QEvent::Type>(QEvent::registerEventType());

// Sets a timeout in whatever integer type the element declares for it, scaled to the element's
// unit: 10 seconds at 1000000 units per second becomes 10000000. An element without the property,
// or with it of another type, is left as it is.
void SetTimeoutProperty(GObject* object, const char* name, guint64 seconds,
                        guint64 unitsPerSecond) {
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
    if (!property)
        return;
    const guint64 value = seconds * unitsPerSecond;
    switch (G_PARAM_SPEC_VALUE_TYPE(property)) {
    case G_TYPE_UINT:
        g_object_set(object, name, static_cast<guint>(value), nullptr);
        break;
    case G_TYPE_INT:
        g_object_set(object, name, static_cast<gint>(value), nullptr);
        break;
    case G_TYPE_UINT64:
        g_object_set(object, name, value, nullptr);
        break;
    default:
        break;
    }
}

} // namespace

// The surface is a child of the host, so Qt moves and deletes it with the host; the video overlay
// is later pointed at its native window.
ScpPlayer::ScpPlayer(QWidget* host, PlayerEventRecord* record)
    : host_(host), record_(record), surface_(new VideoSurface(host)) {
    surface_->show();
}

// Order matters: the sync handler holds this pointer, so it is removed only after the pipeline,
// whose threads call it, is gone. surface_ is already null if the host deleted it, and deleting
// null does nothing.
ScpPlayer::~ScpPlayer() {
    pipeline_.Reset(); // stops every streaming thread before the bus handler goes
    if (bus_)
        gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    bus_.reset();
    videoSink_.reset();
    sizeFilter_.reset();
    fullScreen_.reset();
    delete surface_.data();
}

// Reports EC_OPENING_FILE before any network work so the host can show that it connects; a refused
// address or a missing host returns false without any report.
bool ScpPlayer::Open(const std::string& url) {
    if (!IsAllowedStreamScheme(url) || !host_)
        return false;
    Report(EC_OPENING_FILE, 0);
    std::string streamUrl = url;
    if (LooksLikeRadioPlaylist(url)) {
        streamUrl = ResolvePlaylist(url);
        if (streamUrl.empty())
            return false;
    }
    // The hls+ prefix is stripped only here, after playlist resolution, because ResolvePlaylist
    // hands an HLS address back unchanged.
    if (!BuildPipeline(WithoutHlsPrefix(streamUrl)))
        return false;
    return Preroll();
}

// The first stream of a radio playlist, checked like any catalog address;
// empty when there is none to play.
std::string ScpPlayer::ResolvePlaylist(const std::string& url) {
    const std::string fetchUrl = WithoutHlsPrefix(url);
    const std::string scheme = UrlScheme(fetchUrl);
    if (scheme != "http" && scheme != "https")
        return url; // other protocols carry no playlist text we could fetch
    // A failed or timed-out download gives no text, and the open fails.
    const auto text = FetchPlaylistText(fetchUrl, kPlaylistTimeout);
    if (!text)
        return {};
    const PlaylistEntry entry = FirstPlaylistEntry(*text, fetchUrl);
    switch (entry.kind) {
    // playbin plays an HLS playlist from its own address, so the original address, prefix and all,
    // goes back to Open.
    case PlaylistKind::Hls:
        return url;
    case PlaylistKind::Entry:
        return IsAllowedStreamScheme(entry.url) ? entry.url : std::string();
    case PlaylistKind::Empty:
        break;
    }
    return {};
}

bool ScpPlayer::BuildPipeline(const std::string& uri) {
    // Builds a fresh playbin for uri and wires it to this player. Its floating reference is sunk
    // so pipeline_ owns it. In the video bin, videoscale scales to the caps on the filter named
    // size, videoconvert adapts the format and ximagesink draws into the window set by
    // PointOverlayAt. Both named elements are kept with references of their own, which the
    // destructor drops.
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        return false;
    pipeline_.Adopt(GST_ELEMENT(gst_object_ref_sink(playbin)));

    GError* rawError = nullptr;
    GstElement* videoBin = gst_parse_bin_from_description(
        "videoscale ! capsfilter name=size ! videoconvert ! ximagesink name=sink", TRUE, &rawError);
    GErrorPtr error(rawError);
    if (!videoBin) {
        qWarning("Video output unavailable: %s", error ? error->message : "unknown");
        return false;
    }
    g_object_set(playbin, "video-sink", videoBin, nullptr); // takes the floating reference
    videoSink_.reset(gst_bin_get_by_name(GST_BIN(videoBin), "sink"));
    sizeFilter_.reset(gst_bin_get_by_name(GST_BIN(videoBin), "size"));
    g_object_set(videoSink_.get(), "handle-events", FALSE, nullptr);

    // Only the subtitle bit is cleared; the other playbin flags keep their defaults. The volume
    // comes from millibels_, so a level set before or between opens carries over.
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    g_object_set(playbin, "uri", uri.c_str(), "flags", flags & ~kPlayFlagText, "volume",
                 LinearGainForMillibels(millibels_), nullptr);
    // Both callbacks receive this, so the player must outlive the pipeline; the destructor resets
    // pipeline_ first.
    g_signal_connect(playbin, "source-setup", G_CALLBACK(&ScpPlayer::OnSourceSetup), this);
    g_signal_connect(playbin, "deep-element-added", G_CALLBACK(&ScpPlayer::OnElementAdded), this);

    bus_.reset(gst_element_get_bus(playbin));
    // From now on every message passes OnBusSync on the posting thread before it stays queued on
    // the bus.
    gst_bus_set_sync_handler(bus_.get(), &ScpPlayer::OnBusSync, this, nullptr);

    // The window handle and picture size are set before the pipeline leaves NULL, so the sink has
    // its target when it starts.
    PointOverlayAt(surface_);
    ApplyPictureSize(host_->size());
    return true;
}

// Moves the pipeline to PAUSED and waits for the first data. opening_ makes relay events drain the
// bus here instead of notifying the host. SUCCESS, or NO_PREROLL for a live source, counts as
// prerolled at once; ASYNC waits for ASYNC_DONE, and an error message sets failed_. After at most
// kOpenTimeout the bus is drained once more; a timeout leaves prerolled_ false and the open fails.
bool ScpPlayer::Preroll() {
    opening_ = true;
    switch (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED)) {
    case GST_STATE_CHANGE_FAILURE:
        failed_ = true;
        break;
    case GST_STATE_CHANGE_SUCCESS:
    case GST_STATE_CHANGE_NO_PREROLL:
        prerolled_ = true;
        break;
    case GST_STATE_CHANGE_ASYNC:
        break;
    }
    PumpEventsUntil([this] { return prerolled_ || failed_; }, kOpenTimeout);
    HandleGraphEvent();
    opening_ = false;
    return prerolled_ && !failed_;
}

// An RTSP source takes its timeout in microseconds and other sources in seconds; tcp-timeout is in
// microseconds, so each gets 10 seconds.
void ScpPlayer::OnSourceSetup(GstElement*, GstElement* source, gpointer) {
    // Network sources wait for ever by default; a stalled server must fail.
    SetTimeoutProperty(G_OBJECT(source), "timeout", kNetworkTimeoutSeconds,
                       g_str_has_prefix(G_OBJECT_TYPE_NAME(source), "GstRTSPSrc") ? 1000000 : 1);
    SetTimeoutProperty(G_OBJECT(source), "tcp-timeout", kNetworkTimeoutSeconds, 1000000);
}

// Playlists inside the stream (HLS, redirects) make their own source
// elements. One that could read anything but the network (a local file, a
// device) is frozen before it starts and fails the stream.
void ScpPlayer::OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self) {
    // Only elements that read from a URI are checked; every other element passes.
    if (!GST_IS_URI_HANDLER(element) ||
        gst_uri_handler_get_uri_type(GST_URI_HANDLER(element)) != GST_URI_SRC)
        return;
    const gchar* const* protocols = gst_uri_handler_get_protocols(GST_URI_HANDLER(element));
    // A source with an empty or missing protocol list counts as not network-only and is refused.
    bool networkOnly = protocols && *protocols;
    for (; protocols && *protocols; ++protocols)
        networkOnly = networkOnly && IsNetworkSourceProtocol(*protocols);
    if (networkOnly)
        return;
    // Locked, the element no longer follows the pipeline's state changes, so it never opens what
    // it points at.
    gst_element_set_locked_state(element, TRUE);
    // The error then arrives like any other: during the open it fails Preroll, afterwards it
    // reports EC_ERRORABORT.
    GErrorPtr error(g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED,
                                        "Only network sources may be opened"));
    // Straight onto the pipeline's bus: the bins between would take their own
    // locks for it, which the thread adding the element may hold.
    gst_bus_post(static_cast<ScpPlayer*>(self)->bus_.get(),
                 gst_message_new_error(GST_OBJECT(element), error.get(), "refused source"));
}

GstBusSyncReply ScpPlayer::OnBusSync(GstBus*, GstMessage*, gpointer self) {
    // Any thread: only note that the bus has something and wake the UI thread.
    auto* player = static_cast<ScpPlayer*>(self);
    // exchange makes the flag a latch: only the first message since the last relay posts an event,
    // so a burst costs one event. event() clears it before draining, so a message posted during
    // the drain posts a new one.
    if (!player->notifyPending_.exchange(true))
        QCoreApplication::postEvent(player, new QEvent(kBusRelay));
    // PASS leaves the message queued on the bus, where HandleGraphEvent pops it.
    return GST_BUS_PASS;
}

bool ScpPlayer::event(QEvent* event) {
    if (event->type() != kBusRelay)
        return QObject::event(event);
    notifyPending_ = false;
    if (opening_) {
        HandleGraphEvent(); // the handle is not the caller's yet
    } else if (host_) {
        // Sent, not posted: the host handles it before this returns; a host already deleted is
        // skipped by the QPointer check above.
        QEvent notify(WM_PLAYER_NOTIFY);
        QCoreApplication::sendEvent(host_, &notify);
    }
    return true;
}

// Pops until the bus is empty, each message unreferenced when its holder goes; before the first
// open there is no bus and nothing happens.
void ScpPlayer::HandleGraphEvent() {
    if (!bus_)
        return;
    while (GstMessagePtr message{gst_bus_pop(bus_.get())})
        HandleMessage(message.get());
}

void ScpPlayer::HandleMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* rawError = nullptr;
        gchar* rawDebug = nullptr;
        gst_message_parse_error(message, &rawError, &rawDebug);
        GErrorPtr error(rawError);
        GCharPtr debug(rawDebug);
        qWarning("Stream error: %s", error ? error->message : "unknown");
        // An error during the open is left to Open's false result rather than reported; once
        // prerolled_ is set the stream had started, so the error aborts it.
        const bool wasOpening = opening_ && !prerolled_;
        failed_ = true;
        if (!wasOpening)
            Report(EC_ERRORABORT, 0);
        break;
    }
    case GST_MESSAGE_EOS:
        Report(EC_COMPLETE, 0);
        break;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 0;
        gst_message_parse_buffering(message, &percent);
        HandleBuffering(percent);
        break;
    }
    case GST_MESSAGE_ASYNC_DONE:
        prerolled_ = true;
        break;
    case GST_MESSAGE_STATE_CHANGED: {
        // Every element posts its own state changes; only the pipeline's count.
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline_.get()))
            break;
        GstState oldState, newState;
        gst_message_parse_state_changed(message, &oldState, &newState, nullptr);
        // Reaching PLAYING reports EC_PAUSED with 0, and PLAYING back to PAUSED reports it with 1;
        // other transitions, such as the first move to PAUSED in Preroll, report nothing.
        if (newState == GST_STATE_PLAYING)
            Report(EC_PAUSED, 0);
        else if (newState == GST_STATE_PAUSED && oldState == GST_STATE_PLAYING)
            Report(EC_PAUSED, 1);
        break;
    }
    default:
        break;
    }
}

// Network streams fill a buffer first; the pipeline waits paused while it
// fills and plays on once it is full.
void ScpPlayer::HandleBuffering(int percent) {
    // Example: messages at 10, 10, 60 and 100 report 10 and 60 once each, pause once at 10 if play
    // was asked for, and resume at 100. lastBufferPercent_ starts at -1, so the first value below
    // 100 is always reported.
    if (percent < 100) {
        if (percent != lastBufferPercent_)
            Report(EC_BUFFERING_DATA, percent);
        if (!buffering_ && wantPlaying_)
            gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
        buffering_ = true;
    } else {
        if (buffering_ && wantPlaying_)
            gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
        buffering_ = false;
    }
    lastBufferPercent_ = percent;
}

// The record is shared with the host: it is overwritten, then WM_PLAYER_EVENT is sent
// synchronously, so the host reads it before the next Report. Nothing is reported without a record
// or a host.
void ScpPlayer::Report(std::int32_t code, std::int32_t param) {
    if (!record_ || !host_)
        return;
    record_->EventCode = code;
    record_->EventParam = param;
    QEvent event(WM_PLAYER_EVENT);
    QCoreApplication::sendEvent(host_, &event);
}

// wantPlaying_ is kept even with nothing open or while buffering; HandleBuffering starts playback
// once the buffer is full.
void ScpPlayer::Play() {
    wantPlaying_ = true;
    if (pipeline_ && !buffering_)
        gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
}

void ScpPlayer::Stop() {
    // Cleared so a late buffering message does not restart playback.
    wantPlaying_ = false;
    if (pipeline_)
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
}

// winId creates the native window if the widget has none yet; expose makes the sink redraw into
// its new target.
void ScpPlayer::PointOverlayAt(QWidget* window) {
    if (!videoSink_ || !window)
        return;
    auto* overlay = GST_VIDEO_OVERLAY(videoSink_.get());
    gst_video_overlay_set_window_handle(overlay, static_cast<guintptr>(window->winId()));
    gst_video_overlay_expose(overlay);
}

// The sink draws unscaled, so the picture is scaled to the window's size
// here, keeping its aspect with borders.
void ScpPlayer::ApplyPictureSize(QSize size) {
    if (!sizeFilter_)
        return;
    // At least 2 x 2, and an unchanged size sets nothing, so repeated moves do not renegotiate the
    // caps.
    size = size.expandedTo(QSize(2, 2));
    if (size == pictureSize_)
        return;
    pictureSize_ = size;
    GstCapsPtr caps(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, size.width(), "height",
                                        G_TYPE_INT, size.height(), "pixel-aspect-ratio",
                                        GST_TYPE_FRACTION, 1, 1, nullptr));
    g_object_set(sizeFilter_.get(), "caps", caps.get(), nullptr);
}

// Keeps the surface filling the host panel. In full screen the picture stays sized to the screen;
// otherwise it is sized in device pixels, e.g. a 300 x 225 panel at a ratio of 1.5 gives 450 x
// 338.
void ScpPlayer::UpdateMove() {
    if (!host_ || !surface_)
        return;
    surface_->setGeometry(host_->rect());
    if (fullScreen_)
        return;
    ApplyPictureSize(host_->size() * host_->devicePixelRatioF());
    if (videoSink_)
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(videoSink_.get()));
}

void ScpPlayer::SetFullScreen(bool on) {
    // The full-screen surface is a separate top-level window covering the host's screen, or 640 x
    // 480 at the origin when no screen is known; the overlay moves to it and the picture is sized
    // to it.
    if (on && !fullScreen_ && host_) {
        fullScreen_ = std::make_unique<VideoSurface>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                                  Qt::WindowStaysOnTopHint);
        QScreen* screen = host_->screen();
        fullScreen_->setGeometry(screen ? screen->geometry() : QRect(0, 0, 640, 480));
        fullScreen_->show();
        fullScreen_->raise();
        fullScreen_->activateWindow();
        PointOverlayAt(fullScreen_.get());
        ApplyPictureSize(fullScreen_->size() * fullScreen_->devicePixelRatioF());
    } else if (!on && fullScreen_) {
        PointOverlayAt(surface_); // before the full-screen window goes
        fullScreen_.reset();
        // Sizes the picture back to the host panel.
        UpdateMove();
    }
}

void ScpPlayer::SetMuted(bool muted) {
    if (pipeline_)
        g_object_set(pipeline_.get(), "mute", muted ? TRUE : FALSE, nullptr);
}

void ScpPlayer::ChangeVolume(int millibels) {
    // Relative and clamped: at -9500 a change of -1000 gives -10000, and +500 at 0 stays 0.
    millibels_ = std::clamp(millibels_ + millibels, kLowestMillibels, 0);
    if (pipeline_)
        g_object_set(pipeline_.get(), "volume", LinearGainForMillibels(millibels_), nullptr);
}

// Reads the gain back from playbin; 0 when nothing is open.
double ScpPlayer::OutputGain() const {
    gdouble gain = 0;
    if (pipeline_)
        g_object_get(pipeline_.get(), "volume", &gain, nullptr);
    return gain;
}

// False when nothing is open.
bool ScpPlayer::IsMuted() const {
    gboolean muted = FALSE;
    if (pipeline_)
        g_object_get(pipeline_.get(), "mute", &muted, nullptr);
    return muted != FALSE;
}

} // namespace quendra
