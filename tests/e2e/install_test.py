#!/usr/bin/env python3
# Installs the build into a temporary prefix and starts the installed program
# under its own Xvfb as a user who cannot write to the install: it must make
# its catalog from the shared template and keep it, with its settings, in the
# user's data folder.
#
# Run as root (as in CI) the program is started as the user "nobody", since
# root may write anywhere; otherwise the prefix's bin folder is made
# read-only.
#
#   install_test.py BUILD_DIR ARTIFACT_DIR
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quendra_driver import X, Failure, UiLog, Xserver

EXPECTED = [
    "bin/quendra",
    "bin/quendra-catalog",
    "share/quendra/empty.dat",
    "share/applications/quendra.desktop",
    "share/icons/hicolor/scalable/apps/quendra.svg",
]


def check(condition, text):
    if not condition:
        raise Failure(text)


def run(build_dir, artifacts):
    os.makedirs(artifacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="quendra-install-")
    os.chmod(work, 0o755)
    prefix = os.path.join(work, "prefix")
    home = os.path.join(work, "home")
    os.makedirs(home)
    subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    for path in EXPECTED:
        check(os.path.isfile(os.path.join(prefix, path)), f"not installed: {path}")

    as_user = []
    if os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        for folder, _, files in os.walk(home):
            os.chown(folder, nobody.pw_uid, nobody.pw_gid)
        as_user = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}",
                   "--clear-groups", "--"]
    else:
        os.chmod(os.path.join(prefix, "bin"), 0o555)

    xserver = Xserver()
    x = X(xserver.display, artifacts)
    env = dict(os.environ, DISPLAY=xserver.display, HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_RUNTIME_DIR=home,
               QT_LOGGING_RULES="quendra.ui.info=true", QT_MESSAGE_PATTERN="%{message}",
               QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen(as_user + [os.path.join(prefix, "bin/quendra")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    log = UiLog(process.stderr, os.path.join(artifacts, "installed.log"))
    try:
        window = x.wait_window("^Quendra$")
        line = log.wait(r"^list: ")
        check("group=All channels" in line, line)
        data = os.path.join(home, ".local/share/quendra")
        for name in ["quendra.dat", "quendra.ini"]:
            check(os.path.isfile(os.path.join(data, name)), f"no {name} in {data}")
        left = sorted(os.listdir(os.path.join(prefix, "bin")))
        check(left == ["quendra", "quendra-catalog"], f"the program wrote to bin/: {left}")
        time.sleep(1.5)
        x.screenshot("installed.png")
        x.close_window(window)
        code = process.wait(20)
        check(code == 0, f"the installed program ended with code {code}")
        placement = os.path.join(home, ".config")
        check(any(files for _, _, files in os.walk(placement)),
              "the window placement was not stored in the user's configuration folder")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        xserver.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        run(sys.argv[1], sys.argv[2])
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        sys.exit(1)
    print("passed", flush=True)
