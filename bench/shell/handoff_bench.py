#!/usr/bin/python3
"""Long playlists handed to the player, timed from outside, for several builds in turns.

Each run starts a player in its own config folder on the test services' X display, sound
server and session bus, lets it play a 2-minute song, and times media-control property reads
(answered on the window's thread) every 100 ms while a playlist is taken in. The playlist's
last line is a link to a local listener: the link plays once the intake reaches it, so the
listener's first connection marks the moment all rows are there.

  big     a second start hands over 100,000 lines (the song, 99,998 song paths, the link):
          the second start's answer time, the time until all rows are there, the reads meanwhile
  first   the same list as the argument of a first start: until the first read is answered
          (the window takes events) and until all rows are there; beside a start without one
  long    a second start hands over 3 lines, the middle one 1 MB long: the answer, the reads,
          how much the player's peak memory (VmHWM) grows; beside the same list with a short
          middle line (the growth that playing the link costs)

   handoff_bench.py SONG ROUNDS NAME=PLAYER [NAME=PLAYER ...]
Audacious, when installed, takes the same big hand-off (answer and rows only).
Needs DISPLAY, PULSE_SERVER and DBUS_SESSION_BUS_ADDRESS of the test services."""
import os, socket, statistics, subprocess, sys, tempfile, threading, time

SERVICE = "org.mpris.MediaPlayer2.mp3"
ROWS = 100000


def read_status():
    """Seconds one PlaybackStatus read takes, or None when it failed."""
    t = time.monotonic()
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--reply-timeout=120000", "--dest=" + SERVICE,
                        "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                        "string:org.mpris.MediaPlayer2.Player", "string:PlaybackStatus"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t if r.returncode == 0 else None


class Listener:
    """Accepts on 127.0.0.1 and notes when the first connection came; never answers."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.first = None
        self.held = []
        threading.Thread(target=self.loop, daemon=True).start()

    def loop(self):
        while True:
            conn, _ = self.sock.accept()
            if self.first is None:
                self.first = time.monotonic()
            self.held.append(conn)


class Reader:
    """Reads every 100 ms on a thread of its own, keeping each read's time."""

    def __init__(self):
        self.times, self.stop = [], False
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()

    def loop(self):
        while not self.stop:
            t = read_status()
            if t is not None:
                self.times.append(t)
            time.sleep(0.1)

    def end(self):
        self.stop = True
        self.thread.join()
        return self.times


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Player:
    def __init__(self, program, home, argument=None):
        conf = os.path.join(home, "cfg", "mp3")
        os.makedirs(conf, exist_ok=True)
        with open(os.path.join(conf, "mp3.snd"), "wb") as f:
            f.write(b"Tot\r\nhttp://127.0.0.1:9/stream\r\n")
        with open(os.path.join(conf, "mp3.ini"), "wb") as f:
            # folder, tree, volume, levelling, left, top, station row, radio mode, playlist folder
            f.write(b"\r\n\r\n20\r\n0\r\n50\r\n50\r\n0\r\n0\r\n\r\n")
        run_dir = os.path.join(home, "run")
        os.makedirs(run_dir, mode=0o700, exist_ok=True)
        self.program = program
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "cfg"), HOME=home, XDG_RUNTIME_DIR=run_dir)
        self.started = time.monotonic()
        self.proc = subprocess.Popen([program] + ([argument] if argument else []), env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_on_bus(self, bound=120):
        end = time.monotonic() + bound
        while read_status() is None:
            if time.monotonic() > end or self.proc.poll() is not None:
                raise SystemExit("the player did not come onto the bus")
            time.sleep(0.02)
        return time.monotonic() - self.started

    def hand_over(self, path):
        """Runs a second start with `path`; seconds until it ended."""
        t = time.monotonic()
        subprocess.run([self.program, path], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=600)
        return time.monotonic() - t

    def end(self):
        self.proc.terminate()
        self.proc.wait()


def wait_for(listener, bound=600):
    end = time.monotonic() + bound
    while listener.first is None and time.monotonic() < end:
        time.sleep(0.01)
    return listener.first


def big_list(path, song, port):
    with open(path, "wb") as f:
        f.write(song.encode() + b"\r\n")
        for i in range(ROWS - 2):
            f.write(b"/musik/ordner/lied-%06d.mp3\r\n" % i)
        f.write(b"http://127.0.0.1:%d/ende\r\n" % port)


def run_big(program, song):
    with tempfile.TemporaryDirectory() as home:
        listener = Listener()
        big_list(os.path.join(home, "gross.m3u"), song, listener.port)
        player = Player(program, home)
        try:
            player.wait_on_bus()
            player.hand_over(song)
            time.sleep(1)
            reader = Reader()
            t0 = time.monotonic()
            answer = player.hand_over(os.path.join(home, "gross.m3u"))
            rows = wait_for(listener) - t0
            reads = reader.end()
            return {"answer": answer, "rows": rows, "max_read": max(reads), "median_read": statistics.median(reads),
                    "reads": len(reads)}
        finally:
            player.end()


def run_first(program, song, with_list):
    with tempfile.TemporaryDirectory() as home:
        listener = Listener()
        big_list(os.path.join(home, "gross.m3u"), song, listener.port)
        player = Player(program, home, os.path.join(home, "gross.m3u") if with_list else None)
        try:
            answered = player.wait_on_bus()
            result = {"first_read": answered}
            if with_list:
                result["rows"] = wait_for(listener) - player.started
            return result
        finally:
            player.end()


def run_long(program, song, length):
    with tempfile.TemporaryDirectory() as home:
        listener = Listener()
        path = os.path.join(home, "lang.m3u")
        with open(path, "wb") as f:
            f.write(b"/musik/vorher.mp3\r\n/musik/" + b"x" * length + b".mp3\r\nhttp://127.0.0.1:%d/ende\r\n" % listener.port)
        player = Player(program, home)
        try:
            player.wait_on_bus()
            player.hand_over(song)
            time.sleep(1)
            before = peak_kib(player.proc.pid)
            reader = Reader()
            t0 = time.monotonic()
            answer = player.hand_over(path)
            rows = wait_for(listener) - t0
            time.sleep(0.5)
            reads = reader.end()
            return {"answer": answer, "rows": rows, "max_read": max(reads), "peak_growth_mib": (peak_kib(player.proc.pid) - before) / 1024}
        finally:
            player.end()


def run_audacious(song):
    """Audacious, headless, in its own home: `audacious -e` hands the list to the running one;
    its rows are counted with audtool."""
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "cfg"))
        big_list(os.path.join(home, "gross.m3u"), song, 9)
        aud = subprocess.Popen(["audacious", "-H"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tool = lambda *args: subprocess.run(["audtool", *args], env=env, capture_output=True, text=True)
        try:
            end = time.monotonic() + 20
            while tool("version").returncode != 0 and time.monotonic() < end:
                time.sleep(0.05)
            t0 = time.monotonic()
            subprocess.run(["audacious", "-e", os.path.join(home, "gross.m3u")], env=env, timeout=600,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            answer = time.monotonic() - t0
            while tool("playlist-length").stdout.strip() != str(ROWS) and time.monotonic() < t0 + 600:
                time.sleep(0.01)
            return {"answer": answer, "rows": time.monotonic() - t0}
        finally:
            aud.terminate()
            aud.wait()


def main():
    song, rounds = sys.argv[1], int(sys.argv[2])
    builds = [a.split("=", 1) for a in sys.argv[3:]]
    results = {(name, kind): [] for name, _ in builds for kind in ("big", "first", "bare", "long", "short")}
    peers = subprocess.run(["sh", "-c", "command -v audacious && command -v audtool"], capture_output=True).returncode == 0
    results[("Audacious", "big")] = []
    for _ in range(rounds):
        for name, program in builds:
            results[(name, "big")].append(run_big(program, song))
            results[(name, "first")].append(run_first(program, song, True))
            results[(name, "bare")].append(run_first(program, song, False))
            results[(name, "long")].append(run_long(program, song, 1 << 20))
            results[(name, "short")].append(run_long(program, song, 10))
        if peers:
            results[("Audacious", "big")].append(run_audacious(song))

    def med(name, kind, key, scale=1000):
        values = [r[key] * scale for r in results[(name, kind)]]
        return f"{statistics.median(values):.0f} ({min(values):.0f}-{max(values):.0f})"

    print(f"medians (range) of {rounds} rounds; times in ms")
    print("| build | hand-off answer | all rows there | longest read | median read | first start: first read | "
          "bare start: first read | first start: all rows | 1 MB line: answer | 1 MB line: longest read | "
          "1 MB line: peak memory growth MiB | short line: peak memory growth MiB |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for name, _ in builds:
        print(f"| {name} | {med(name, 'big', 'answer')} | {med(name, 'big', 'rows')} | {med(name, 'big', 'max_read')} | "
              f"{med(name, 'big', 'median_read')} | {med(name, 'first', 'first_read')} | {med(name, 'bare', 'first_read')} | "
              f"{med(name, 'first', 'rows')} | {med(name, 'long', 'answer')} | {med(name, 'long', 'max_read')} | "
              f"{med(name, 'long', 'peak_growth_mib', 1)} | {med(name, 'short', 'peak_growth_mib', 1)} |")
    if peers:
        print(f"| Audacious (`audacious -e`, rows counted by audtool) | {med('Audacious', 'big', 'answer')} | "
              f"{med('Audacious', 'big', 'rows')} | | | | | | | | | |")


main()
