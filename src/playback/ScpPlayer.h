// The player behind the scp API: a GStreamer playbin that draws into a
// native window inside the host panel. Bus messages become WM_PLAYER_NOTIFY
// on the host; HandleGraphEvent turns them into PlayerEventRecord events,
// each followed by WM_PLAYER_EVENT to the host.
#pragma once

#include "playback/GstHandles.h"
#include "playback/PlayerTypes.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <atomic>
#include <memory>
#include <string>

class QWidget;

namespace quendra {

class VideoSurface;

class ScpPlayer : public QObject {
    Q_OBJECT
public:
    ScpPlayer(QWidget* host, PlayerEventRecord* record);
    ~ScpPlayer() override;

    // Connects and prerolls, handling events meanwhile; false when the
    // address is refused or the stream cannot be played within the time.
    bool Open(const std::string& url);

    void UpdateMove();
    void Play();
    void Stop();
    void SetFullScreen(bool on);
    void SetMuted(bool muted);
    void ChangeVolume(int millibels); // relative, in hundredths of a decibel
    void HandleGraphEvent();

    int VolumeMillibels() const { return millibels_; }
    double OutputGain() const;
    bool IsMuted() const;
    bool IsFullScreen() const { return fullScreen_ != nullptr; }

protected:
    bool event(QEvent* event) override;

private:
    static GstBusSyncReply OnBusSync(GstBus* bus, GstMessage* message, gpointer self);
    static void OnSourceSetup(GstElement* playbin, GstElement* source, gpointer self);
    static void OnElementAdded(GstBin* playbin, GstBin* bin, GstElement* element, gpointer self);

    std::string ResolvePlaylist(const std::string& url);
    bool BuildPipeline(const std::string& uri);
    bool Preroll();
    void HandleMessage(GstMessage* message);
    void HandleBuffering(int percent);
    void Report(std::int32_t code, std::int32_t param);
    void PointOverlayAt(QWidget* window);
    void ApplyPictureSize(QSize size);

    QPointer<QWidget> host_;
    PlayerEventRecord* record_;
    QPointer<VideoSurface> surface_; // a child of the host, which may delete it first
    std::unique_ptr<VideoSurface> fullScreen_;

    GstPipelineOwner pipeline_;
    GstElementPtr videoSink_; // ximagesink inside the video bin
    GstElementPtr sizeFilter_;
    GstBusPtr bus_;
    QSize pictureSize_;

    std::atomic<bool> notifyPending_{false};
    bool opening_ = false;
    bool prerolled_ = false;
    bool failed_ = false;
    bool wantPlaying_ = false;
    bool buffering_ = false;
    int lastBufferPercent_ = -1;
    int millibels_ = 0;
};

} // namespace quendra
