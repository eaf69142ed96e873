// Prints, for each engine, the time from ShowVideoScreen to the first
// "Playing" on a loopback MPEG-TS stream and an HLS stream, beside the bare
// command-line players on the same addresses, over several runs.
//
//   playback_bench [runs]      (needs an X display; default 7 runs)
#include "MediaServer.h"

#include "foundation/AppPaths.h"
#include "playback/PlaybackEnvironment.h"
#include "playback/VideoScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace quendra {
namespace {

using Sample = std::optional<double>; // milliseconds, nothing when it never played

struct Row {
    Row(std::string player, std::string stream)
        : player(std::move(player)), stream(std::move(stream)) {}
    std::string player;
    std::string stream;
    std::vector<double> times;
    std::vector<double> animation; // window only: until "Opening the ..."
    int failures = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// One run of the window: ShowVideoScreen until its status reads "Playing".
Sample RunWindow(PlayerType type, const std::string& url, double& animationMs) {
    QElapsedTimer clock;
    std::optional<double> opening, playing;
    clock.start();
    ShowVideoScreen(type, "Bench", url);
    TfrmVideoScreen* screen = ActiveVideoScreen;
    if (!screen)
        return std::nullopt;
    QObject::connect(screen, &TfrmVideoScreen::StatusChanged, screen, [&](const QString& text) {
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!opening && text.startsWith("Opening the "))
            opening = ms;
        if (!playing && text == "Playing")
            playing = ms;
    });
    PumpUntil([&] { return playing.has_value() || !ActiveVideoScreen; }, 20000);
    animationMs = opening.value_or(0);
    PumpUntil([] { return !ActiveVideoScreen || !ActiveVideoScreen->Opening; }, 20000);
    CloseVideoScreen();
    PumpUntil([] { return !ActiveVideoScreen; }, 5000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return playing;
}

// Reads a bare player's output: the time at which it started playing, given
// the output so far and the time it arrived, or nothing while not yet.
using PlayingMark = std::function<Sample(const QString& output, double elapsedMs)>;

// mpv shows its first status line as playback starts.
Sample MpvPlaying(const QString& output, double elapsedMs) {
    static const QRegularExpression status("A?V: \\d\\d:\\d\\d:\\d\\d");
    return status.match(output).hasMatch() ? Sample(elapsedMs) : std::nullopt;
}

// gst-play shows its position every 100 ms once it plays (so this is late by
// up to that much); the position itself is the stream's and says nothing of
// when playing began.
Sample GstPlayPlaying(const QString& output, double elapsedMs) {
    static const QRegularExpression position("\\d+:\\d\\d:\\d\\d\\.\\d+ / ");
    return position.match(output).hasMatch() ? Sample(elapsedMs) : std::nullopt;
}

// One run of a bare player, from its start until its output shows it playing.
Sample RunProcess(const QString& program, const QStringList& args, const PlayingMark& mark) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    Sample playing;
    QString output;
    QObject::connect(&process, &QProcess::readyRead, [&] {
        output += QString::fromLocal8Bit(process.readAll());
        if (!playing)
            playing = mark(output, clock.nsecsElapsed() / 1e6);
    });
    clock.start();
    process.start(program, args);
    PumpUntil([&] { return playing.has_value() || process.state() == QProcess::NotRunning; },
              20000);
    process.kill();
    process.waitForFinished(3000);
    return playing;
}

void Print(const Row& row) {
    if (row.times.empty()) {
        std::printf("%-34s %-7s   never played (%d failures)\n", row.player.c_str(),
                    row.stream.c_str(), row.failures);
        return;
    }
    const auto [lo, hi] = std::minmax_element(row.times.begin(), row.times.end());
    std::printf("%-34s %-7s %8.1f ms  (min %7.1f, max %7.1f, n=%zu", row.player.c_str(),
                row.stream.c_str(), Median(row.times), *lo, *hi, row.times.size());
    if (!row.animation.empty())
        std::printf(", window animation median %.1f ms", Median(row.animation));
    if (row.failures)
        std::printf(", %d failed", row.failures);
    std::printf(")\n");
}

} // namespace
} // namespace quendra

int main(int argc, char** argv) {
    using namespace quendra;
    PreparePlaybackEnvironment();
    QApplication app(argc, argv);
    AfterApplicationCreated();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QTemporaryDir settings; // the volume setting lands here, not in the user's file
    SettingsFileName = settings.filePath("bench.ini").toStdString();
    test::MediaServer server(test::TestMediaDir());
    const std::pair<std::string, std::string> streams[] = {{"MPEG-TS", server.Url("/test.ts")},
                                                           {"HLS", server.Url("/hls/index.m3u8")}};

    std::printf("Time from start to the first \"Playing\", %d runs each, loopback HTTP\n\n", runs);
    std::vector<Row> rows;
    for (const auto& [name, url] : streams) {
        for (PlayerType type : {kPlayerReal, kPlayerScp}) {
            Row row{type == kPlayerReal ? "window, engine 1 (libmpv)"
                                        : "window, engine 2 (GStreamer)",
                    name};
            for (int i = 0; i < runs; ++i) {
                double animation = 0;
                if (auto ms = RunWindow(type, url, animation)) {
                    row.times.push_back(*ms);
                    row.animation.push_back(animation);
                } else {
                    ++row.failures;
                }
            }
            Print(row);
        }
        const QString mpv = QStandardPaths::findExecutable("mpv");
        const QString gstPlay = QStandardPaths::findExecutable("gst-play-1.0");
        const QString stdbuf = QStandardPaths::findExecutable("stdbuf");
        const QString qurl = QString::fromStdString(url);
        Row bareMpv{"mpv --no-config --vo=null --ao=null", name};
        Row bareGst{"gst-play-1.0", name};
        Row bareGstX{"gst-play-1.0 --videosink=ximagesink", name};
        for (int i = 0; i < runs; ++i) {
            if (!mpv.isEmpty()) {
                auto ms =
                    RunProcess(mpv, {"--no-config", "--vo=null", "--ao=null", qurl}, MpvPlaying);
                ms ? bareMpv.times.push_back(*ms) : void(++bareMpv.failures);
            }
            if (!gstPlay.isEmpty() && !stdbuf.isEmpty()) {
                // Unbuffered, or its progress lines wait in a pipe buffer.
                auto ms =
                    RunProcess(stdbuf, {"-o0", gstPlay, "--no-interactive", qurl}, GstPlayPlaying);
                ms ? bareGst.times.push_back(*ms) : void(++bareGst.failures);
                // The video output the engine uses, without probing the others.
                ms = RunProcess(
                    stdbuf, {"-o0", gstPlay, "--no-interactive", "--videosink=ximagesink", qurl},
                    GstPlayPlaying);
                ms ? bareGstX.times.push_back(*ms) : void(++bareGstX.failures);
            }
        }
        if (mpv.isEmpty())
            std::printf("mpv is not installed\n");
        else
            Print(bareMpv);
        if (gstPlay.isEmpty() || stdbuf.isEmpty()) {
            std::printf("gst-play-1.0 or stdbuf is not installed\n");
        } else {
            Print(bareGst);
            Print(bareGstX);
        }
        std::printf("\n");
    }
    return 0;
}
