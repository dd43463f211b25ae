#!/usr/bin/env python3
"""CPU time and wake-ups of a running process over a window, per thread.

  threads.py sample PID SECONDS LABEL >> rounds.jsonl
      reads /proc/PID/task/* at the start and the end of SECONDS and appends one line: the
      process's CPU time over the window (schedstat: time on a core) and, per thread name,
      its wake-ups (voluntary context switches: the thread slept and was woken) and CPU time;
      and the process's streams at the sound server at the end (pactl). The main thread (its
      id is the process's) is named "main"; threads of one name are summed.
  threads.py summary rounds.jsonl
      prints, per LABEL, the medians over its rounds: CPU per 60 s, wake-ups a second in all
      and per thread name, and the streams it had at the server.
"""
import collections
import json
import os
import statistics
import subprocess
import sys
import time


def read_threads(pid):
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        base = f"/proc/{pid}/task/{tid}"
        try:
            with open(f"{base}/comm") as f:
                name = f.read().strip()
            with open(f"{base}/schedstat") as f:
                on_cpu_ns = int(f.read().split()[0])
            with open(f"{base}/status") as f:
                voluntary = next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches"))
        except (OSError, StopIteration):
            continue  # the thread ended meanwhile
        threads[tid] = ("main" if tid == str(pid) else name, voluntary, on_cpu_ns / 1e9)
    return threads


def server_streams(pid):
    """Sink inputs of the process at the sound server: (all, corked); None when pactl fails."""
    try:
        text = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C"), timeout=10).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    blocks = [b for b in text.split("Sink Input #")[1:] if f'application.process.id = "{pid}"' in b]
    return [len(blocks), sum("Corked: yes" in b for b in blocks)]


def sample(pid, seconds, label):
    before = read_threads(pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = read_threads(pid)
    elapsed = time.monotonic() - start
    wakeups = collections.Counter()
    cpu = collections.Counter()
    for tid, (name, voluntary, seconds_on_cpu) in after.items():
        _, v0, t0 = before.get(tid, (name, 0, 0.0))  # a thread started meanwhile counts from 0
        wakeups[name] += (voluntary - v0) / elapsed
        cpu[name] += seconds_on_cpu - t0
    print(json.dumps({"label": label, "seconds": elapsed, "cpu": sum(cpu.values()),
                      "wakeups": dict(wakeups), "thread_cpu": dict(cpu), "streams": server_streams(pid)}))


def summary(path):
    rounds = collections.defaultdict(list)
    with open(path) as f:
        for line in f:
            r = json.loads(line)
            rounds[r["label"]].append(r)
    for label, rs in rounds.items():
        cpu = [r["cpu"] * 60 / r["seconds"] for r in rs]
        total = [sum(r["wakeups"].values()) for r in rs]
        names = sorted({n for r in rs for n in r["wakeups"]})
        per = {n: statistics.median(r["wakeups"].get(n, 0.0) for r in rs) for n in names}
        busy = ", ".join(f"{n} {w:.1f}" for n, w in sorted(per.items(), key=lambda kv: -kv[1]) if w >= 0.05)
        streams = " ".join("?" if r["streams"] is None else f"{r['streams'][0]}({r['streams'][1]} corked)" for r in rs)
        print(f"{label}: CPU per 60 s median {statistics.median(cpu):.3f} s ({min(cpu):.3f}-{max(cpu):.3f}); "
              f"wake-ups/s median {statistics.median(total):.1f} ({min(total):.1f}-{max(total):.1f}); "
              f"per thread: {busy or 'none'}; server streams at the end: {streams} ({len(rs)} rounds)")


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "sample":
        sample(int(sys.argv[2]), float(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 3 and sys.argv[1] == "summary":
        summary(sys.argv[2])
    else:
        sys.exit(__doc__)
