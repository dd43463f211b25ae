#!/usr/bin/python3
"""The window thread's longest stall while the station directory answers badly, from outside:
media-control property reads (answered on the window's thread) every 100 ms, each timed. The
real player runs under the X server of the test services; xdotool opens its directory dialog
(Ctrl+F), types a term and presses Enter once a second, against a stand-in that answers with
garbage, an HTML page, 50 MB or a stall. The reference is the same player idle. Also checks
that mp3.snd is the same afterwards.
   directory_stall.py PLAYER SECONDS
Needs DISPLAY, DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER of the test services."""
import os, statistics, subprocess, sys, tempfile, threading, time

player, seconds = sys.argv[1], float(sys.argv[2])
here = os.path.dirname(os.path.abspath(__file__))
SERVICE = "org.mpris.MediaPlayer2.mp3"
STATIONS = b"Alt\r\nhttp://alt.example/stream\r\n"


def read_status():
    t = time.monotonic()
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--reply-timeout=20000", "--dest=" + SERVICE,
                        "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                        "string:org.mpris.MediaPlayer2.Player", "string:PlaybackStatus"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t if r.returncode == 0 else None


def stand_in(mode, folder):
    port_file = os.path.join(folder, "port")
    p = subprocess.Popen([sys.executable, os.path.join(here, "directory_stand_in.py"), port_file, mode])
    for _ in range(100):
        if os.path.exists(port_file) and open(port_file).read():
            return p, int(open(port_file).read())
        time.sleep(0.05)
    raise SystemExit("the stand-in did not start")


def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def run(mode):
    """Reads every 100 ms for `seconds` once the player is on the bus; with a mode, searches
    once a second meanwhile. Returns the read times and whether mp3.snd stayed the same."""
    with tempfile.TemporaryDirectory() as home:
        conf = os.path.join(home, "mp3")
        os.makedirs(conf)
        snd = os.path.join(conf, "mp3.snd")
        open(snd, "wb").write(STATIONS)
        run_dir = os.path.join(home, "run")
        os.makedirs(run_dir, mode=0o700)
        server, port = stand_in(mode or "fixture", home)
        env = dict(os.environ, XDG_CONFIG_HOME=home, HOME=home, XDG_RUNTIME_DIR=run_dir, QT_QPA_PLATFORM="xcb",
                   MP3_STATION_DIRECTORY_URL="http://127.0.0.1:%d" % port)
        p = subprocess.Popen([player], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            end = time.monotonic() + 20
            while read_status() is None:
                if time.monotonic() > end or p.poll() is not None:
                    raise SystemExit("the player did not come onto the bus")
                time.sleep(0.1)
            stop = threading.Event()
            if mode:
                window = xdo("search", "--sync", "--onlyvisible", "--pid", str(p.pid), "--classname", "mp3")[0]
                xdo("windowfocus", "--sync", window)
                xdo("key", "ctrl+f")
                time.sleep(0.5)
                xdo("type", "Welle")

                def search():
                    while not stop.wait(1.0):
                        xdo("key", "Return")
                threading.Thread(target=search, daemon=True).start()
            times = []
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                t = read_status()
                if t is None:
                    raise SystemExit("a read failed")
                times.append(t)
                time.sleep(0.1)
            stop.set()
            log = os.path.join(home, "port.log")
            searches = open(log).read().count("/json/stations/search") if os.path.exists(log) else 0
            return times, open(snd, "rb").read() == STATIONS, searches
        finally:
            p.terminate()
            p.wait()
            server.terminate()
            server.wait()


idle, _, _ = run(None)
print(f"idle player: longest read {max(idle) * 1000:.0f} ms, typical {statistics.median(idle) * 1000:.0f} ms, {len(idle)} reads")
for mode in ["garbage", "html", "huge", "stall"]:
    times, same, searches = run(mode)
    print(f"{searches} searches against '{mode}': longest read {max(times) * 1000:.0f} ms, "
          f"typical {statistics.median(times) * 1000:.0f} ms, {len(times)} reads; mp3.snd {'unchanged' if same else 'CHANGED'}")
