# Drives the real programs under an X server of their own, as a person would:
# clicks and keys through xdotool (XTEST), screenshots through ImageMagick's
# import, what the windows show through the program's "quendra.ui" log.
import ctypes
import os
import re
import shutil
import socket
import subprocess
import threading
import time


class Failure(AssertionError):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Xserver:
    """An Xvfb on a display number it chooses itself."""

    def __init__(self, width=1280, height=1024):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class X:
    """xdotool and import on one display."""

    def __init__(self, display, artifacts):
        self.env = dict(os.environ, DISPLAY=display)
        self.display = display
        self.artifacts = artifacts
        os.makedirs(artifacts, exist_ok=True)

    def run(self, *args, check=True):
        done = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True,
                              text=True, timeout=30)
        if check and done.returncode != 0:
            raise Failure(f"xdotool {args}: {done.stderr.strip()}")
        return done.stdout.strip()

    def windows(self, name):
        out = self.run("search", "--onlyvisible", "--name", name, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.windows(name)
            if found:
                return found[0]
            time.sleep(0.1)
        raise Failure(f"no window named {name!r} appeared")

    def wait_no_window(self, name, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not self.windows(name):
                return
            time.sleep(0.1)
        raise Failure(f"window {name!r} stayed open")

    def click(self, x, y, button=1, repeat=1):
        self.run("mousemove", "--sync", x, y)
        time.sleep(0.05)
        self.run("click", "--repeat", repeat, "--delay", 80, button)
        time.sleep(0.15)

    def keys(self, *names):
        for name in names:
            self.run("key", "--delay", 40, name)
            time.sleep(0.08)

    def type(self, text):
        self.run("type", "--delay", 60, text)
        time.sleep(0.1)

    def move_window(self, window, x, y):
        self.run("windowmove", window, x, y)

    def screenshot(self, name, rect=None):
        path = os.path.join(self.artifacts, name)
        args = ["import", "-display", self.display, "-window", "root"]
        if rect:
            x, y, w, h = rect
            args += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        subprocess.run(args + [path], env=self.env, check=True, timeout=30)
        return path

    def pixels(self, rect):
        """The RGB triples of a screen rectangle."""
        x, y, w, h = rect
        data = subprocess.run(
            ["import", "-display", self.display, "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
             "+repage", "-depth", "8", "rgb:-"], env=self.env, check=True, capture_output=True,
            timeout=30).stdout
        return [tuple(data[i:i + 3]) for i in range(0, len(data) - 2, 3)]

    def close_window(self, window):
        """Asks a window to close, as the window manager's close button does."""
        send_delete_window(self.display, window)


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_delete_window(display, window):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise Failure("cannot open display " + display)
    try:
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


class UiLog:
    """The lines of the program's "quendra.ui" category, read as they come."""

    def __init__(self, stream, copy_path):
        self.lines = []
        self.lock = threading.Condition()
        self.copy = open(copy_path, "w")
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode(errors="replace").rstrip("\n")
            self.copy.write(line + "\n")
            self.copy.flush()
            with self.lock:
                self.lines.append(line)
                self.lock.notify_all()

    def mark(self):
        with self.lock:
            return len(self.lines)

    def wait(self, pattern, since=0, timeout=20):
        """The first line after mark `since` matching pattern (a regex)."""
        regex = re.compile(pattern)
        deadline = time.time() + timeout
        with self.lock:
            while True:
                for line in self.lines[since:]:
                    if regex.search(line):
                        return line
                left = deadline - time.time()
                if left <= 0:
                    tail = "\n".join(self.lines[-15:])
                    raise Failure(f"no log line matching {pattern!r}; last lines:\n{tail}")
                self.lock.wait(left)

    def last(self, pattern):
        regex = re.compile(pattern)
        with self.lock:
            for line in reversed(self.lines):
                if regex.search(line):
                    return line
        return None


def field(line, name):
    """The value of "name=value" in a log line, up to the next " | "."""
    match = re.search(re.escape(name) + r"=(.*?)(?: \| |$)", line)
    return match.group(1) if match else None


def rect_of(line, name):
    match = re.search(re.escape(name) + r"=(-?\d+),(-?\d+),(\d+),(\d+)", line)
    if not match:
        raise Failure(f"{name} not placed in: {line}")
    return tuple(int(v) for v in match.groups())


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def copy_program(bin_dir, target, names):
    os.makedirs(target, exist_ok=True)
    for name in names:
        shutil.copy2(os.path.join(bin_dir, name), os.path.join(target, name))
