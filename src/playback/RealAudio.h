// TRealAudio: the widget engine. A native child window of the host panel in
// which libmpv draws the picture. It is made invisible by its owner and shown
// only while it plays (state 3). It reports what it does through two events:
// OnShowStatus with a text (empty while it plays) and OnStateChange with the
// old and the new state.
#pragma once

#include "playback/MpvHandle.h"
#include "playback/VideoSurface.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

namespace quendra {

// A call into the engine that failed; the player operations turn it into
// their messages.
class RealAudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRealAudio : public VideoSurface {
    Q_OBJECT
public:
    // States as OnStateChange reports them.
    enum State { Stopped = 0, Contacting = 1, Buffering = 2, Playing = 3 };

    // Throws RealAudioError when no player can be made.
    explicit TRealAudio(QWidget* owner);
    ~TRealAudio() override;

    std::function<void(const std::string& statusText)> OnShowStatus;
    std::function<void(int oldState, int newState)> OnStateChange;

    // Which parts are shown; only "ImageWindow", the picture alone, exists.
    void SetControls(const std::string& controls);
    void SetSource(const std::string& url);
    const std::string& Source() const { return source_; }

    // Starts the source and returns once the stream has opened, handling
    // events meanwhile. Throws RealAudioError when the address is refused or
    // the stream cannot be opened within the time.
    void DoPlay();
    void DoStop();
    void SetVolume(int volume); // 0 to 100
    void SetMute(bool mute);

    int State() const { return state_; }
    double EngineVolume() const; // the player's own volume property
    bool EngineMuted() const;

private:
    static void OnWakeup(void* self);
    void DrainEvents();
    void HandleEvent(const mpv_event& event);
    void HandlePropertyChange(const mpv_event_property& property);
    void HandleStartFile();
    void HandleEndFile(const mpv_event_end_file& endFile);
    void SetState(int state);
    void ShowStatus(const std::string& text);
    void Configure();

    MpvHandlePtr mpv_;
    std::atomic<bool> drainQueued_{false};
    std::string source_;
    int state_ = Stopped;
    bool started_ = false; // the player took up the source
    bool opened_ = false;
    bool failed_ = false;
    bool pausedForCache_ = false;
    bool restarted_ = false;
};

} // namespace quendra
