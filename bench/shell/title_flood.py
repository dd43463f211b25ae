#!/usr/bin/python3
"""The media control while a station's titles change, from outside, for two builds in turns:
- latency: a stand-in station on 127.0.0.1 sends a new title now and then (empty metadata
  blocks between); the time from the block leaving the stand-in to the player's
  PropertiesChanged carrying that title;
- flood: the stand-in sends a new title after every byte of audio (about 16,000 a second);
  PlaybackStatus is read every 100 ms (answered on the window's thread) and each read timed.
Both the stand-in and the D-Bus client run in this process, on one clock. MP3_BENCH_QPA: the
players' Qt platform (default offscreen; xcb shows the window on $DISPLAY).
   title_flood.py MP3_FILE ROUNDS NAME=PLAYER [NAME=PLAYER ...]
Needs DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER of the test services, and python3-gi."""
import os, socket, statistics, subprocess, sys, tempfile, threading, time
from gi.repository import Gio, GLib

SERVICE = "org.mpris.MediaPlayer2.mp3"
PATH = "/org/mpris/MediaPlayer2"
PLAYER_IFACE = "org.mpris.MediaPlayer2.Player"
RATE = 16000  # bytes a second of a 128 kbit/s stream
BURST = 16384
CHANGES = 8
FLOOD_SECONDS = 15
# MP3_BENCH_TITLE_CHARS: a flood title's length (default about 80 characters)
PADDING = " +" * max(0, (int(os.environ.get("MP3_BENCH_TITLE_CHARS", "0")) - 80) // 2)


def meta_block(text):
    if not text:
        return b"\0"
    data = text.encode()
    blocks = (len(data) + 15) // 16
    return bytes([blocks]) + data + b"\0" * (blocks * 16 - len(data))


def stream_title(title):
    return "StreamTitle='%s';StreamUrl='';" % title


class Station:
    """One listener at a time: the MP3 file looped at RATE after a burst, a metadata block after
    every `metaint` bytes whose text `next_meta()` gives ("" for an empty block)."""

    def __init__(self, audio, metaint, next_meta):
        self.audio, self.metaint, self.next_meta = audio, metaint, next_meta
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.port = self.sock.getsockname()[1]
        self.stopping = False
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while not self.stopping:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        try:
            head = b""
            while b"\r\n\r\n" not in head:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                head += chunk
            with_meta = b"icy-metadata: 1" in head.lower()
            reply = b"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: Stand-in\r\n"
            if with_meta:
                reply += b"icy-metaint: %d\r\n" % self.metaint
            conn.sendall(reply + b"\r\n")
            start, sent, pos, since = time.monotonic(), 0, 0, 0
            while not self.stopping:
                allowed = BURST + int((time.monotonic() - start) * RATE)
                if sent >= allowed:
                    time.sleep(0.005)
                    continue
                out = bytearray()
                while sent < allowed and len(out) < 65536:
                    n = min(allowed - sent, len(self.audio) - pos)
                    if with_meta:
                        n = min(n, self.metaint - since)
                    out += self.audio[pos:pos + n]
                    pos, sent, since = (pos + n) % len(self.audio), sent + n, since + n
                    if with_meta and since == self.metaint:
                        text = self.next_meta()
                        out += meta_block(text)
                        since = 0
                        if text and len(out) > 0:
                            # what is queued goes now, so that the time noted is when it left
                            conn.sendall(out)
                            out = bytearray()
                            self.sent_hook(text)
                if out:
                    conn.sendall(out)
        except OSError:
            pass
        finally:
            conn.close()

    def sent_hook(self, text):
        pass

    def stop(self):
        self.stopping = True
        self.sock.close()


class Player:
    """The player in its own configuration folder, in radio mode on the stand-in."""

    def __init__(self, binary, port):
        self.home = tempfile.TemporaryDirectory()
        conf = os.path.join(self.home.name, "mp3")
        os.makedirs(conf)
        with open(os.path.join(conf, "mp3.snd"), "wb") as f:
            f.write(b"Stand-in\r\nhttp://127.0.0.1:%d/stream\r\n" % port)
        with open(os.path.join(conf, "mp3.ini"), "wb") as f:
            # folder, tree, volume, levelling, left, top, station row, radio mode, playlist folder
            f.write(b"\r\n\r\n20\r\n0\r\n50\r\n50\r\n0\r\n1\r\n\r\n")
        run_dir = os.path.join(self.home.name, "run")
        os.makedirs(run_dir, mode=0o700)
        env = dict(os.environ, XDG_CONFIG_HOME=self.home.name, HOME=self.home.name, XDG_RUNTIME_DIR=run_dir,
                   QT_QPA_PLATFORM=os.environ.get("MP3_BENCH_QPA", "offscreen"))
        self.process = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def end(self):
        self.process.terminate()
        self.process.wait()
        self.home.cleanup()


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
context = GLib.MainContext.default()


def get(name):
    """The property's value and the seconds its read took; None for the value when it failed."""
    t = time.monotonic()
    try:
        reply = bus.call_sync(SERVICE, PATH, "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", (PLAYER_IFACE, name)), None, Gio.DBusCallFlags.NONE, 20000, None)
        value = reply.unpack()[0]
    except GLib.Error:
        value = None
    return value, time.monotonic() - t


def pump(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.001)


def wait_playing(player):
    end = time.monotonic() + 30
    while get("PlaybackStatus")[0] != "Playing":
        if time.monotonic() > end or player.process.poll() is not None:
            raise SystemExit("the player did not play the stand-in")
        pump(0.1)


def titles_told(handler):
    def on_signal(_conn, _sender, _path, _iface, _member, params):
        interface, changed, _ = params.unpack()
        if interface == PLAYER_IFACE and "Metadata" in changed:
            handler(changed["Metadata"].get("xesam:title", ""), time.monotonic())
    return bus.signal_subscribe(None, "org.freedesktop.DBus.Properties", "PropertiesChanged", PATH, None,
                                Gio.DBusSignalFlags.NONE, on_signal)


def latency_run(binary, audio):
    """Seconds from each new title leaving the stand-in to its PropertiesChanged."""
    pending, sent, told = [], {}, {}
    station = Station(audio, 1600, lambda: pending.pop(0) if pending else "")
    station.sent_hook = lambda text: sent.setdefault(text, time.monotonic())
    subscription = titles_told(lambda title, at: told.setdefault(title, at))
    player = Player(binary, station.port)
    try:
        wait_playing(player)
        pump(1.0)
        for i in range(CHANGES):
            pending.append(stream_title("Wechsel %d" % i))
            pump(1.2)
        pump(1.0)
    finally:
        player.end()
        station.stop()
        bus.signal_unsubscribe(subscription)
    names = ["Wechsel %d" % i for i in range(CHANGES)]
    missing = [n for n in names if n not in told or stream_title(n) not in sent]
    if missing:
        raise SystemExit("titles never told: %s" % missing)
    return [told[n] - sent[stream_title(n)] for n in names]


def window_thread_cpu(pid):
    """CPU seconds the process's first thread (the window's) has used."""
    with open("/proc/%d/task/%d/stat" % (pid, pid)) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def flood_run(binary, audio):
    """Read times of PlaybackStatus every 100 ms while a title comes after every byte, the
    window thread's share of a core meanwhile, and whether the last title sent was the one
    told at the end."""
    count = [0]
    stop = [False]

    def next_meta():
        if stop[0]:
            return ""
        count[0] += 1
        return stream_title("Künstlerin Nummer %d - Ein ziemlich langer Titel, der die Zeile füllt %d%s" % (count[0], count[0], PADDING))

    station = Station(audio, 1, next_meta)
    last_told = [""]
    subscription = titles_told(lambda title, at: last_told.__setitem__(0, title))
    player = Player(binary, station.port)
    times = []
    try:
        wait_playing(player)
        cpu = window_thread_cpu(player.process.pid)
        end = time.monotonic() + FLOOD_SECONDS
        while time.monotonic() < end:
            value, took = get("PlaybackStatus")
            if value is None:
                raise SystemExit("a read failed")
            times.append(took)
            pump(0.1)
        cpu = (window_thread_cpu(player.process.pid) - cpu) / FLOOD_SECONDS
        stop[0] = True
        sent = count[0]
        pump(2.0)
        last = "Ein ziemlich langer Titel, der die Zeile füllt %d%s" % (sent, PADDING)
        shown = get("Metadata")[0] or {}
        shown_last = shown.get("xesam:title") == last and last_told[0] == last
    finally:
        player.end()
        station.stop()
        bus.signal_unsubscribe(subscription)
    return times, sent, shown_last, cpu


mp3_file, rounds = sys.argv[1], int(sys.argv[2])
builds = [a.split("=", 1) for a in sys.argv[3:]]
with open(mp3_file, "rb") as f:
    audio = f.read()
lat = {name: [] for name, _ in builds}
reads = {name: [] for name, _ in builds}
worst = {name: [] for name, _ in builds}
notes = {name: [] for name, _ in builds}
cpus = {name: [] for name, _ in builds}
for _ in range(rounds):
    for name, binary in builds:
        lat[name] += latency_run(binary, audio)
        times, sent, shown_last, cpu = flood_run(binary, audio)
        cpus[name].append(cpu)
        reads[name] += times
        worst[name].append(max(times))
        notes[name].append("%d titles in %d s, last told: %s" % (sent, FLOOD_SECONDS, "yes" if shown_last else "NO"))

ms = lambda s: s * 1000
print("title change to PropertiesChanged (%d changes a build), reads of PlaybackStatus during a title per byte "
      "(every 100 ms for %d s a run), %d rounds in turns" % (CHANGES * rounds, FLOOD_SECONDS, rounds))
print("| build | change to signal: median | worst | flood read: median | worst (worst of each run) | window thread CPU in flood | runs |")
print("|---|---|---|---|---|---|---|")
for name, _ in builds:
    print("| %s | %.0f ms | %.0f ms | %.1f ms | %.0f ms (%s) | %.0f %% (%s) | %s |" % (
        name, ms(statistics.median(lat[name])), ms(max(lat[name])), ms(statistics.median(reads[name])),
        ms(max(worst[name])), ", ".join("%.0f" % ms(w) for w in worst[name]),
        100 * statistics.median(cpus[name]), ", ".join("%.0f" % (100 * c) for c in cpus[name]), "; ".join(notes[name])))
