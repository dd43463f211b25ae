#!/usr/bin/python3
"""The window thread's longest stall, from outside: media-control property reads (answered on
the window's thread) every 100 ms, each timed, while the player runs. Two kinds of run, in
turns: the player idle in song mode (the reference: what one read costs on this machine), and
the player in radio mode on a station whose server accepts and never answers, so that it
connects, gives up and reconnects with its watchdog.
   window_stall.py PLAYER SECONDS_IDLE SECONDS_DEAD PAIRS
Needs DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER of the test services."""
import os, socket, statistics, subprocess, sys, tempfile, threading, time

player, idle_s, dead_s, pairs = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
SERVICE = "org.mpris.MediaPlayer2.mp3"


def dead_server():
    """Accepts connections on 127.0.0.1 and never answers; keeps them open."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    held = []

    def loop():
        while True:
            conn, _ = s.accept()
            held.append(conn)

    threading.Thread(target=loop, daemon=True).start()
    return s.getsockname()[1]


def read_status():
    """Seconds one PlaybackStatus read takes, or None when it failed."""
    t = time.monotonic()
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--reply-timeout=20000", "--dest=" + SERVICE,
                        "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                        "string:org.mpris.MediaPlayer2.Player", "string:PlaybackStatus"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t if r.returncode == 0 else None


def run(radio, port, seconds):
    """Starts the player in its own config folder, reads every 100 ms for `seconds` once it is
    on the bus; returns the read times."""
    with tempfile.TemporaryDirectory() as home:
        conf = os.path.join(home, "mp3")
        os.makedirs(conf)
        with open(os.path.join(conf, "mp3.snd"), "wb") as f:
            f.write(b"Tot\r\nhttp://127.0.0.1:%d/stream\r\n" % port)
        with open(os.path.join(conf, "mp3.ini"), "wb") as f:
            # folder, tree, volume, levelling, left, top, station row, radio mode, playlist folder
            f.write(b"\r\n\r\n20\r\n0\r\n50\r\n50\r\n0\r\n%d\r\n\r\n" % (1 if radio else 0))
        run_dir = os.path.join(home, "run")
        os.makedirs(run_dir, mode=0o700)
        env = dict(os.environ, XDG_CONFIG_HOME=home, HOME=home, XDG_RUNTIME_DIR=run_dir, QT_QPA_PLATFORM="offscreen")
        p = subprocess.Popen([player], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            end = time.monotonic() + 20
            while read_status() is None:
                if time.monotonic() > end or p.poll() is not None:
                    raise SystemExit("the player did not come onto the bus")
                time.sleep(0.1)
            times = []
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                t = read_status()
                if t is None:
                    raise SystemExit("a read failed")
                times.append(t)
                time.sleep(0.1)
            return times
        finally:
            p.terminate()
            p.wait()


port = dead_server()
idle_max, dead_max, idle_all, dead_all = [], [], [], []
for _ in range(pairs):
    i = run(False, port, idle_s)
    d = run(True, port, dead_s)
    idle_max.append(max(i) * 1000)
    dead_max.append(max(d) * 1000)
    idle_all += i
    dead_all += d

fmt = lambda xs: f"median {statistics.median(xs):.0f} ms (range {min(xs):.0f}-{max(xs):.0f})"
print(f"longest read, idle player:            {fmt(idle_max)}; typical read {statistics.median(idle_all) * 1000:.0f} ms")
print(f"longest read, dead station connecting: {fmt(dead_max)}; typical read {statistics.median(dead_all) * 1000:.0f} ms")
print(f"longest stall beyond a typical idle read: {statistics.median(dead_max) - statistics.median(idle_all) * 1000:.0f} ms "
      f"(target < 100 ms); {pairs} pairs, {len(dead_all)} reads while connecting")
