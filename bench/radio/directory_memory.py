#!/usr/bin/python3
"""Memory of the player before and after the station directory is first used, and against a
reference build (one without the directory) in the same run. Each player starts under the X
server of the test services with an empty configuration; 3 s after it is on the session bus
its resident memory (VmRSS), threads and whether libcurl is mapped are read (start-up and
idle); then Ctrl+F opens the directory's dialog, a search runs against the stand-in, and the
same is read 2 s later. Rounds alternate the two players; medians are printed.
   directory_memory.py PLAYER REFERENCE_PLAYER ROUNDS
Needs DISPLAY and DBUS_SESSION_BUS_ADDRESS of the test services."""
import os, statistics, subprocess, sys, tempfile, time

player, reference, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
here = os.path.dirname(os.path.abspath(__file__))


def on_bus():
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.mp3",
                           "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                           "string:org.mpris.MediaPlayer2.Player", "string:PlaybackStatus"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def state(pid):
    status = dict(line.split(":", 1) for line in open(f"/proc/{pid}/status"))
    curl = "libcurl" in open(f"/proc/{pid}/maps").read()
    return int(status["VmRSS"].split()[0]) / 1024, int(status["Threads"]), curl


def run(program, use_directory, port):
    with tempfile.TemporaryDirectory() as home:
        run_dir = os.path.join(home, "run")
        os.makedirs(run_dir, mode=0o700)
        env = dict(os.environ, XDG_CONFIG_HOME=home, HOME=home, XDG_RUNTIME_DIR=run_dir, QT_QPA_PLATFORM="xcb",
                   MP3_STATION_DIRECTORY_URL="http://127.0.0.1:%d" % port)
        p = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            end = time.monotonic() + 20
            while not on_bus():
                if time.monotonic() > end:
                    raise SystemExit("the player did not come onto the bus")
                time.sleep(0.1)
            time.sleep(3)
            idle = state(p.pid)
            if not use_directory:
                return idle, None
            window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(p.pid), "--classname", "mp3"],
                                    capture_output=True, text=True).stdout.split()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", window])
            subprocess.run(["xdotool", "key", "ctrl+f"])
            time.sleep(0.5)
            subprocess.run(["xdotool", "type", "Welle"])
            subprocess.run(["xdotool", "key", "Return"])
            time.sleep(2)
            return idle, state(p.pid)
        finally:
            p.terminate()
            p.wait()


with tempfile.TemporaryDirectory() as folder:
    port_file = os.path.join(folder, "port")
    server = subprocess.Popen([sys.executable, os.path.join(here, "directory_stand_in.py"), port_file])
    while not (os.path.exists(port_file) and open(port_file).read()):
        time.sleep(0.05)
    port = int(open(port_file).read())
    ours, refs, used = [], [], []
    try:
        for _ in range(rounds):
            refs.append(run(reference, False, port)[0])
            idle, after = run(player, True, port)
            ours.append(idle)
            used.append(after)
    finally:
        server.terminate()
    searches = open(port_file + ".log").read().count("/json/stations/search")

med = lambda rows, i: statistics.median(r[i] for r in rows)
print(f"reference, start-up and idle: {med(refs, 0):.1f} MiB, {med(refs, 1):.0f} threads, libcurl mapped in {sum(r[2] for r in refs)}/{rounds}")
print(f"mp3, start-up and idle:       {med(ours, 0):.1f} MiB, {med(ours, 1):.0f} threads, libcurl mapped in {sum(r[2] for r in ours)}/{rounds}")
print(f"mp3, directory used:          {med(used, 0):.1f} MiB, {med(used, 1):.0f} threads, libcurl mapped in {sum(r[2] for r in used)}/{rounds}; "
      f"{searches} searches answered; {rounds} rounds")
