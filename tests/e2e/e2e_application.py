#!/usr/bin/env python3
# The whole application used as a person uses it: no catalog at first, an
# update from a catalog server on 127.0.0.1 whose channels point at local
# media, browsing by country, a channel of each engine playing, a favorite,
# the history, an update against a stopped server, a new skin, and a restart
# that finds the window, the filter, the skin and the volume where they were.
#
#   e2e_application.py BIN_DIR ARTIFACT_DIR
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quendra_driver import (X, Failure, UiLog, Xserver, centre, copy_program, field, free_port,
                            rect_of)

STEP = [0]


def step(text):
    STEP[0] += 1
    print(f"[{time.strftime('%H:%M:%S')}] step {STEP[0]}: {text}", flush=True)


def check(condition, text):
    if not condition:
        raise Failure(text)


def make_media(folder):
    """Thirty seconds of moving test picture with a tone, in two containers."""
    os.makedirs(folder, exist_ok=True)
    ff = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"]
    picture = ["-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=30", "-f", "lavfi",
               "-i", "sine=frequency=440:duration=30", "-c:v", "libx264", "-preset", "veryfast",
               "-pix_fmt", "yuv420p", "-g", "25", "-b:v", "200k", "-c:a", "aac", "-b:a", "48k"]
    quiet = dict(check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(ff + picture + ["-f", "mpegts", os.path.join(folder, "news.ts")], **quiet)
    subprocess.run(ff + ["-i", os.path.join(folder, "news.ts"), "-c", "copy", "-f", "mpegts",
                         os.path.join(folder, "sport.ts")], **quiet)
    subprocess.run(ff + ["-i", os.path.join(folder, "news.ts"), "-c", "copy", "-movflags",
                         "+faststart", os.path.join(folder, "movie.mp4")], check=True)


def write_playlists(folder, media_url):
    tv = os.path.join(folder, "tv.m3u")
    mpv = os.path.join(folder, "mpv.m3u")
    with open(tv, "w") as out:
        out.write("#EXTM3U\n"
                  '#EXTINF:-1 tvg-country="Demoland" tvg-language="English" group-title="News",'
                  f"Alpha News\n{media_url}/news.ts\n"
                  '#EXTINF:-1 tvg-country="Testonia" tvg-language="French" group-title="Sport",'
                  f"Bravo Sport\n{media_url}/sport.ts\n")
    with open(mpv, "w") as out:
        out.write("#EXTM3U\n"
                  '#EXTINF:-1 tvg-country="Testonia" tvg-language="French" group-title="Movies",'
                  f"Charlie Movies\n{media_url}/movie.mp4\n")
    return tv, mpv


class Session:
    """One run of the program, with its ui log."""

    def __init__(self, x, program, env, log_path):
        self.x = x
        self.process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.log = UiLog(self.process.stderr, log_path)
        self.window = x.wait_window("^Quendra$")

    def main_rect(self):
        """The main window's controls once it has stopped growing."""
        line, since = None, time.time()
        while time.time() - since < 15:
            latest = self.log.last(r"^controls main:")
            if latest and latest == line:
                return line
            line = latest
            time.sleep(0.6)
        raise Failure("the main window kept changing its size")

    def pick_group(self, controls, text, item=None):
        since = self.log.mark()
        self.x.click(*centre(rect_of(controls, "cmbFilterGroup")))
        self.x.type(text)
        self.x.keys("Return")
        line = self.log.wait(r"^list: group=" + text, since)
        if item:
            since = self.log.mark()
            lx, ly, lw, _ = rect_of(controls, "lbGroupItems")
            self.x.click(lx + lw // 2, ly + 8)
            self.x.type(item)
            line = self.log.wait(r"^list: group=" + text + r".* \| item=" + item, since)
        return line

    def choose_channel(self, controls, name):
        since = self.log.mark()
        gx, gy, gw, _ = rect_of(controls, "grdChannels")
        self.x.click(gx + gw // 3, gy + 6)
        self.x.type(name.split()[0])
        time.sleep(0.3)
        latest = self.log.last(r"^current: ")
        if latest and latest.startswith("current: " + name):
            return latest  # it was current already
        return self.log.wait(r"^current: " + name, since)

    def dismiss_message(self, kind):
        box = self.x.wait_window("^" + kind + "$")
        geometry = self.x.run("getwindowgeometry", box)
        pos = [int(v) for v in geometry.split("Position: ")[1].split()[0].split(",")]
        self.x.run("mousemove", "--sync", pos[0] + 20, pos[1] + 20)
        self.x.keys("Return")
        self.x.wait_no_window("^" + kind + "$")

    def close(self):
        self.x.close_window(self.window)
        code = self.process.wait(20)
        check(code == 0, f"the program ended with code {code}")


def assert_playing(x, log, since, title, shot):
    log.wait(r"^video window: title=" + title, since)
    log.wait(r"^video status: Playing \| title=" + title, since, timeout=30)
    time.sleep(1.0)  # the opening animation ends and pictures arrive
    video = x.wait_window("^" + title + "$")
    x.move_window(video, 760, 40)  # beside the main window, not over it
    time.sleep(1.2)
    controls = log.last(r"^controls video:")
    panel = rect_of(controls, "pnlVideo")
    pixels = x.pixels(panel)
    colours = len(set(pixels))
    lit = sum(1 for p in pixels if sum(p) > 90) / max(len(pixels), 1)
    x.screenshot(shot, rect_of(controls, "window"))
    check(colours > 50 and lit > 0.3,
          f"{title}: the video panel shows no picture ({colours} colours, {lit:.0%} lit)")
    return controls, colours


def run(bin_dir, artifacts):
    os.makedirs(artifacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="quendra-e2e-")
    home = os.path.join(work, "home")
    app = os.path.join(work, "app")
    os.makedirs(home)
    copy_program(bin_dir, app, ["quendra", "quendra-catalog", "empty.dat"])
    media = os.path.join(work, "media")
    make_media(media)
    port = free_port()
    base = f"http://127.0.0.1:{port}"
    tv, mpv = write_playlists(work, base + "/media")
    with open(os.path.join(app, "quendra.ini"), "w") as ini:
        ini.write(f"[Update]\nServerURL={base}/\n")

    xserver = Xserver()
    x = X(xserver.display, artifacts)
    env = dict(os.environ, DISPLAY=xserver.display, HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_RUNTIME_DIR=work, QT_LOGGING_RULES="quendra.ui.info=true", QT_MESSAGE_PATTERN="%{message}",
               QT_QPA_PLATFORM="xcb")
    server_log = os.path.join(artifacts, "server.log")

    def start_server():
        process = subprocess.Popen(
            [os.path.join(app, "quendra-catalog"), "serve", "--listen", f"127.0.0.1:{port}",
             "--state", os.path.join(work, "state.db"), "--media", media, "--player-for",
             f"{mpv}=1", tv, mpv], stderr=open(server_log, "a"))
        deadline = time.time() + 10
        while open(server_log).read().count("listening on") < starts[0] + 1:
            check(time.time() < deadline and process.poll() is None, "the server did not start")
            time.sleep(0.1)
        starts[0] += 1
        return process

    starts = [0]
    open(server_log, "w").close()
    server = start_server()
    sessions = []
    try:

        step("start with no catalog")
        s = Session(x, os.path.join(app, "quendra"), env, os.path.join(artifacts, "run1.log"))
        sessions.append(s)
        first = s.log.wait(r"^list: ")
        check(field(first, "channels") == "", f"a new catalog lists channels: {first}")
        check(os.path.exists(os.path.join(app, "quendra.dat")), "no catalog was created")
        controls = s.main_rect()
        x.screenshot("01-empty.png", rect_of(controls, "window"))

        step("update from the catalog server")
        since = s.log.mark()
        x.click(*centre(rect_of(controls, "btnUpdate")))
        x.wait_window("^Update$")
        info = s.log.wait(r"^message Info: Update complete!", since, timeout=30)
        check("Items modified" in info, f"summary: {info}")
        s.dismiss_message("Info")
        listed = s.log.wait(r"^list: .*channels=Alpha News;Bravo Sport;Charlie Movies", since)
        print("   ", info.strip(), flush=True)
        time.sleep(0.5)
        x.screenshot("02-catalog.png", rect_of(controls, "window"))

        step("pick a country")
        line = s.pick_group(controls, "Country", "Testonia")
        check(field(line, "items") == "Demoland;Testonia", line)
        check(field(line, "channels") == "Bravo Sport;Charlie Movies", line)
        current = s.log.last(r"^current: ")
        check("Testonia" in field(current, "status"), current)

        step("run a GStreamer channel (double-click)")
        current = s.choose_channel(controls, "Bravo Sport")
        check("Player: Windows" in current, current)
        since = s.log.mark()
        x.click(*centre(rect_of(current, "row")), repeat=2)
        _, colours_gst = assert_playing(x, s.log, since, "Bravo Sport", "03-playing-gstreamer.png")

        step("set the volume")
        video_controls = s.log.last(r"^controls video:")
        vx, vy, vw, vh = rect_of(video_controls, "tbVolume")
        since = s.log.mark()
        x.click(vx + vw // 4, vy + vh // 2)
        volume = int(s.log.wait(r"^video volume: ", since).split()[-1])
        check(volume < 20, f"the volume did not go down: {volume}")

        step("run a libmpv channel (Run in the pop-up menu)")
        current = s.choose_channel(controls, "Charlie Movies")
        check("Player: Real" in current, current)
        since = s.log.mark()
        x.click(*centre(rect_of(current, "row")), button=3)
        x.keys("Down", "Return")
        _, colours_mpv = assert_playing(x, s.log, since, "Charlie Movies", "04-playing-mpv.png")

        step("mark a favorite and find it under My Favorite channels")
        since = s.log.mark()
        x.click(*centre(rect_of(current, "row")), button=3)
        x.keys("Down", "Down", "Down", "Return")
        s.log.wait(r"^current: Charlie Movies \| menu=Remove from Favorites", since)
        line = s.pick_group(controls, "My Favorite channels")
        check(field(line, "channels") == "Charlie Movies", line)

        step("find both channels under By History / Today")
        line = s.pick_group(controls, "By History", "Today")
        check(field(line, "channels") == "Bravo Sport;Charlie Movies", line)
        x.screenshot("05-history-today.png", rect_of(controls, "window"))

        step("update against a stopped server")
        server.terminate()
        server.wait(10)
        since = s.log.mark()
        x.click(*centre(rect_of(controls, "btnUpdate")))
        error = s.log.wait(r"^message Error: Update failed!", since, timeout=40)
        x.screenshot("06-update-failed.png")
        s.dismiss_message("Error")
        line = s.log.wait(r"^list: group=By History", since)
        check(field(line, "channels") == "Bravo Sport;Charlie Movies", line)
        print("   ", error.strip(), flush=True)

        step("change the skin to Deep Blue")
        since = s.log.mark()
        x.click(*centre(rect_of(controls, "btnSkin")))
        x.keys("Down", "Down", "Down", "Return")
        s.log.wait(r"^skin: 3", since)
        time.sleep(0.4)
        x.screenshot("07-deep-blue.png", rect_of(controls, "window"))

        step("close")
        before = rect_of(s.main_rect(), "window")
        s.close()
        x.wait_no_window("^Charlie Movies$")

        step("restart: window, filter, skin and volume as they were")
        server = start_server()  # it serves the media too
        s = Session(x, os.path.join(app, "quendra"), env, os.path.join(artifacts, "run2.log"))
        sessions.append(s)
        line = s.log.wait(r"^list: ")
        check(field(line, "group") == "By History (by last using)", line)
        check(field(line, "skin") == "3", line)
        controls = s.main_rect()
        after = rect_of(controls, "window")
        check(after == before, f"window at {after}, was at {before}")
        line = s.pick_group(controls, "By History", "Today")
        current = s.choose_channel(controls, "Bravo Sport")
        since = s.log.mark()
        x.click(*centre(rect_of(current, "row")), repeat=2)
        opened = s.log.wait(r"^video window: title=Bravo Sport", since)
        check(field(opened, "volume") == str(volume), f"{opened}; the volume was {volume}")
        assert_playing(x, s.log, since, "Bravo Sport", "08-restarted.png")
        s.close()
        print(f"    picture colours: GStreamer {colours_gst}, libmpv {colours_mpv}", flush=True)
    except Exception:
        try:
            x.screenshot("failure.png")
        except Exception:
            pass
        raise
    finally:
        for s in sessions:
            if s.process.poll() is None:
                s.process.kill()
                s.process.wait()
        if server.poll() is None:
            server.terminate()
            server.wait(10)
        xserver.stop()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    started = time.time()
    try:
        run(sys.argv[1], sys.argv[2])
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        sys.exit(1)
    print(f"passed in {time.time() - started:.0f} s", flush=True)
