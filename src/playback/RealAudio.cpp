#include "playback/RealAudio.h"

#include "playback/EventPump.h"
#include "playback/StreamAddress.h"
#include "playback/VolumeLevels.h"

#include <QUrl>

#include <chrono>
#include <clocale>

namespace quendra {
namespace {

using namespace std::chrono_literals;
constexpr auto kOpenTimeout = 15s; // the network itself gives up after 10 s

// What the demuxer may open while it reads a stream, playlist segments included.
constexpr const char* kProtocolWhitelist =
    "protocol_whitelist=[http,https,tcp,tls,crypto,hls,rtmp,rtmps,rtmpt,rtp,rtsp,srtp,udp,srt,"
    "mmsh,mmst,httpproxy]";

// The player is started with no user configuration, no scripts, no helper
// programs, no input handling of its own and a fixed software video output
// (probing outputs can open stray windows or close standard input).
const std::pair<const char*, const char*> kLockedDownOptions[] = {
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"input-cursor", "no"},
    {"input-terminal", "no"},
    {"terminal", "no"},
    {"osd-level", "0"},
    {"vo", "x11"},
    {"hwdec", "no"},
    {"audio-fallback-to-null", "yes"},
    {"network-timeout", "10"},
    {"load-unsafe-playlists", "no"},
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
    {"cover-art-auto", "no"},
    {"keep-open", "no"},
    {"idle", "yes"},
    {"force-window", "no"},
    {"cursor-autohide", "no"},
};

std::string HostOf(const std::string& url) {
    const QString host = QUrl(QString::fromStdString(url)).host();
    return host.isEmpty() ? url : host.toStdString();
}

} // namespace

TRealAudio::TRealAudio(QWidget* owner) : VideoSurface(owner) {
    hide();
    // The library refuses to start unless numbers use the C locale's decimal
    // point, which QApplication changes.
    std::setlocale(LC_NUMERIC, "C");
    mpv_.reset(mpv_create());
    if (!mpv_)
        throw RealAudioError("the player library cannot be started");
    Configure();
    std::int64_t window = static_cast<std::int64_t>(winId());
    mpv_set_option(mpv_.get(), "wid", MPV_FORMAT_INT64, &window);
    if (mpv_initialize(mpv_.get()) < 0)
        throw RealAudioError("the player library cannot be initialised");
    mpv_observe_property(mpv_.get(), 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_.get(), 0, "cache-buffering-state", MPV_FORMAT_INT64);
    mpv_observe_property(mpv_.get(), 0, "idle-active", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(mpv_.get(), &TRealAudio::OnWakeup, this);
}

TRealAudio::~TRealAudio() {
    if (mpv_)
        mpv_set_wakeup_callback(mpv_.get(), nullptr, nullptr);
    mpv_.reset(); // before the window it draws into goes
}

// A player that cannot be locked down is not started at all.
void TRealAudio::Configure() {
    bool locked = true;
    for (const auto& [name, value] : kLockedDownOptions)
        locked = mpv_set_option_string(mpv_.get(), name, value) >= 0 && locked;
    locked = mpv_set_option_string(mpv_.get(), "stream-lavf-o", kProtocolWhitelist) >= 0 && locked;
    locked = mpv_set_option_string(mpv_.get(), "demuxer-lavf-o", kProtocolWhitelist) >= 0 && locked;
    // Only there when the library has its scripting: nothing to switch off otherwise.
    mpv_set_option_string(mpv_.get(), "osc", "no");
    if (!locked)
        throw RealAudioError("the player library cannot be locked down");
}

void TRealAudio::SetControls(const std::string& controls) {
    if (controls != "ImageWindow")
        throw RealAudioError("unknown controls: " + controls);
}

void TRealAudio::SetSource(const std::string& url) {
    source_ = url;
}

void TRealAudio::DoPlay() {
    if (!IsAllowedStreamScheme(source_))
        throw RealAudioError("refused address");
    opened_ = failed_ = started_ = restarted_ = false;
    const std::string url = WithoutHlsPrefix(source_);
    const char* command[] = {"loadfile", url.c_str(), "replace", nullptr};
    if (mpv_command(mpv_.get(), command) < 0)
        throw RealAudioError("the stream cannot be loaded");
    SetState(Contacting);
    ShowStatus("Connecting to " + HostOf(url) + "...");
    PumpEventsUntil([this] { return opened_ || failed_; }, kOpenTimeout);
    if (!opened_ || failed_) {
        DoStop();
        throw RealAudioError("the stream cannot be opened");
    }
}

void TRealAudio::DoStop() {
    const char* command[] = {"stop", nullptr};
    mpv_command(mpv_.get(), command);
    SetState(Stopped);
}

void TRealAudio::SetVolume(int volume) {
    double value = CubicVolumeForPercent(volume);
    mpv_set_property(mpv_.get(), "volume", MPV_FORMAT_DOUBLE, &value);
}

void TRealAudio::SetMute(bool mute) {
    int flag = mute ? 1 : 0;
    mpv_set_property(mpv_.get(), "mute", MPV_FORMAT_FLAG, &flag);
}

double TRealAudio::EngineVolume() const {
    double value = -1;
    mpv_get_property(mpv_.get(), "volume", MPV_FORMAT_DOUBLE, &value);
    return value;
}

bool TRealAudio::EngineMuted() const {
    int flag = 0;
    mpv_get_property(mpv_.get(), "mute", MPV_FORMAT_FLAG, &flag);
    return flag != 0;
}

void TRealAudio::OnWakeup(void* self) {
    // Called on a player thread: only queue the drain on the owner's thread.
    auto* control = static_cast<TRealAudio*>(self);
    if (!control->drainQueued_.exchange(true))
        QMetaObject::invokeMethod(control, &TRealAudio::DrainEvents, Qt::QueuedConnection);
}

void TRealAudio::DrainEvents() {
    drainQueued_ = false;
    while (mpv_) {
        const mpv_event* event = mpv_wait_event(mpv_.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        HandleEvent(*event);
    }
}

void TRealAudio::HandleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        HandleStartFile();
        break;
    case MPV_EVENT_FILE_LOADED:
        opened_ = true;
        if (!restarted_)
            ShowStatus("Loading...");
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        restarted_ = true;
        if (!pausedForCache_) {
            SetState(Playing);
            ShowStatus("");
        }
        break;
    case MPV_EVENT_END_FILE:
        HandleEndFile(*static_cast<const mpv_event_end_file*>(event.data));
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        HandlePropertyChange(*static_cast<const mpv_event_property*>(event.data));
        break;
    default:
        break;
    }
}

// Every entry of a playlist the stream leads to is checked like the source.
void TRealAudio::HandleStartFile() {
    started_ = true;
    char* path = mpv_get_property_string(mpv_.get(), "path");
    const bool allowed = path && IsAllowedStreamScheme(path);
    mpv_free(path);
    if (!allowed) {
        failed_ = true;
        const char* command[] = {"stop", nullptr};
        mpv_command_async(mpv_.get(), 0, command);
    }
}

void TRealAudio::HandleEndFile(const mpv_event_end_file& endFile) {
    if (endFile.reason == MPV_END_FILE_REASON_REDIRECT)
        return; // a playlist: its first entry follows
    restarted_ = false;
    if (state_ != Stopped) {
        SetState(Stopped);
        ShowStatus("Stopped");
    }
}

void TRealAudio::HandlePropertyChange(const mpv_event_property& property) {
    const std::string name = property.name;
    if (name == "paused-for-cache" && property.format == MPV_FORMAT_FLAG) {
        pausedForCache_ = *static_cast<int*>(property.data) != 0;
        if (pausedForCache_) {
            SetState(Buffering);
        } else if (restarted_) {
            SetState(Playing);
            ShowStatus("");
        }
    } else if (name == "idle-active" && property.format == MPV_FORMAT_FLAG) {
        // Idle after a start: every entry the source led to has ended, and
        // none of them opened.
        if (*static_cast<int*>(property.data) != 0 && started_ && !opened_)
            failed_ = true;
    } else if (name == "cache-buffering-state" && property.format == MPV_FORMAT_INT64) {
        const auto percent = *static_cast<std::int64_t*>(property.data);
        if (pausedForCache_)
            ShowStatus("Buffering " + std::to_string(percent) + "%");
    }
}

void TRealAudio::SetState(int state) {
    if (state == state_)
        return;
    const int old = state_;
    state_ = state;
    if (OnStateChange)
        OnStateChange(old, state);
}

void TRealAudio::ShowStatus(const std::string& text) {
    if (OnShowStatus)
        OnShowStatus(text);
}

} // namespace quendra
