#!/usr/bin/python3
# The player as a screen reader sees it on the accessibility bus (AT-SPI), driven by the
# keyboard alone: every shown control has a name, the Play button's name follows what it
# does, a new title line is announced without taking the focus, Tab visits every shown
# control once, in order, before it comes back, in each of the window's modes, and the
# playlist's menu (Shift+F10) and its two dialogs are read and save a playlist.
#
# Runs inside a session bus of its own (dbus-run-session), with the test X server and sound
# server of tests/services.sh.  usage: accessibility_check.py PLAYER FIXTURE_DIR
import os
import shutil
import subprocess
import sys
import tempfile
import time

PLAYER, FIXTURES = sys.argv[1], sys.argv[2]
failures = []

# Controls in Tab order, as role and name, for each mode of the window. A panel's controls
# stand where the controls lie that it covers.
LINKS = ["list:Links", "push button:Sender hinzufügen", "push button:exit"]
BROWSING = ["tree:Ordner", "push button:nach Name sortieren", "push button:nach Datum sortieren", "tree:Dateien"]
EDITOR = ["text:Sender und Adressen", "push button:update vom Server ", "radio button:anhängen",
          "push button:Senderverzeichnis öffnen", "push button:speichern", "push button:exit"]
QUESTION = ["push button:ja", "push button:nein"]
def below(list_name, clear, switch):
    return [list_name, "push button:Playliste", "push button:alle", "push button:in die Taskleiste",
            "push button:" + clear, "push button:" + switch]
def left_column(play):
    return ["push button:Zurück", "push button:" + play, "push button:Weiter", "slider:Position",
            "check box:Lautstärle anpassen", "slider:Lautstärke", "push button:Beenden"]
SONG = BROWSING + below("list:Playliste", "leeren", "Radio") + left_column("Pause")
MODES = {
    "song": SONG,
    "delete question": BROWSING + QUESTION + below("list:Playliste", "leeren", "Radio") + left_column("Pause"),
    "radio": BROWSING + below("list:Sender", "Senderliste", "MP3") + left_column("Abspielen"),
    "station editor": BROWSING[:3] + EDITOR + below("push button:Playliste", "Senderliste", "MP3")[1:]
                      + left_column("Abspielen"),
    "link panel": LINKS + BROWSING[1:] + below("list:Playliste", "leeren", "Radio") + left_column("Abspielen"),
}
# Roles that hold controls but are none themselves.
CONTAINERS = {"filler", "panel", "frame", "window", "dialog", "application", "scroll pane", "viewport",
              "scroll bar", "menu bar", "tool bar", "split pane", "page tab list", "layered pane"}
# Roles whose children are items of data, not controls.
ITEM_VIEWS = {"list", "tree", "table", "tree table", "list box", "combo box", "text", "menu"}


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(condition, seconds=5.0):
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.05)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "30", *keys], check=True)


class Reader:
    """The player's accessible objects, as a screen reader reads them."""

    def __init__(self, pid):
        import pyatspi
        self.at = pyatspi
        self.pid = pid
        self.events = []
        self.focus_events = []
        pyatspi.Registry.registerEventListener(self.heard, "object:property-change:accessible-name")
        pyatspi.Registry.registerEventListener(self.focused_now, "object:state-changed:focused")

    def heard(self, event):
        try:
            self.events.append((event.source.getRoleName(), event.source.name))
        except Exception:  # an object that is gone already (a closed dialog's)
            pass

    def focused_now(self, event):
        try:
            if event.detail1:
                self.focus_events.append(self.label(event.source))
        except Exception:
            pass

    def pump(self, seconds=0.0):
        # Events reach the listener only while the main loop runs.
        from gi.repository import GLib
        end = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while True:
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= end:
                return
            time.sleep(0.02)

    def windows(self):
        desktop = self.at.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return [w for w in app if w is not None and self.showing(w)]
            except Exception:
                continue
        return []

    def showing(self, o):
        try:
            return o.getState().contains(self.at.STATE_SHOWING)
        except Exception:
            return False

    def controls(self, root):
        """The shown controls under root, without the items of lists, trees and text."""
        found = []
        def walk(o):
            for c in o:
                if c is None or not self.showing(c):
                    continue
                role = c.getRoleName()
                # A splitter's handle and a size grip are drawn parts, not controls.
                drawn = role == "unknown" and not c.getState().contains(self.at.STATE_FOCUSABLE)
                if role not in CONTAINERS and not drawn:
                    found.append(c)
                if role not in ITEM_VIEWS:
                    walk(c)
        walk(root)
        return found

    def label(self, o):
        return o.getRoleName() + ":" + o.name

    def focused(self):
        for w in self.windows():
            for c in self.controls(w):
                if c.getState().contains(self.at.STATE_FOCUSED):
                    return self.label(c)
        return None

    def find(self, label):
        for w in self.windows():
            for c in self.controls(w):
                if self.label(c) == label:
                    return c
        return None

    def title_line(self):
        """The widest label of the main window: the title line."""
        labels = [c for w in self.windows()[:1] for c in self.controls(w) if c.getRoleName() == "label"]
        return max(labels, key=lambda c: c.queryComponent().getExtents(self.at.DESKTOP_COORDS).width, default=None)


def names_given(reader, where):
    unnamed = [c.getRoleName() for w in reader.windows() for c in reader.controls(w) if not c.name.strip()]
    check(not unnamed, f"{where}: every shown control has a name (unnamed: {unnamed})")


def tab_cycle(reader, mode, expected):
    """Tab from the focused control visits each shown control once and comes back to it."""
    start = wait_for(reader.focused)
    visited = [start]
    for _ in expected:
        key("Tab")
        visited.append(wait_for(lambda: (f := reader.focused()) != visited[-1] and f, 3) or visited[-1])
    if not check(start in expected, f"{mode}: the focus is on a control of the Tab order ({start})"):
        return
    i = expected.index(start)
    order = expected[i:] + expected[:i] + [start]
    check(visited == order, f"{mode}: Tab visits {order}" + ("" if visited == order else f", saw {visited}"))
    # Of a group of radio buttons Tab reaches the checked one; the arrow keys reach the others.
    def tab_stop(c):
        state = c.getState()
        return state.contains(reader.at.STATE_FOCUSABLE) and (
            c.getRoleName() != "radio button" or state.contains(reader.at.STATE_CHECKED))
    focusable = sorted(reader.label(c) for w in reader.windows()[:1] for c in reader.controls(w) if tab_stop(c))
    check(focusable == sorted(expected), f"{mode}: the Tab order holds every focusable shown control"
          + ("" if focusable == sorted(expected) else f" (focusable: {focusable})"))


def dialog_read(reader, title):
    """Waits for the dialog of that title; every shown control of it has a name."""
    dialog = wait_for(lambda: next((w for w in reader.windows() if w.name == title), None), 10)
    if check(dialog is not None, f"the dialog \"{title}\" opens by keys"):
        unnamed = [c.getRoleName() for c in reader.controls(dialog) if not c.name.strip()]
        check(not unnamed, f"{title}: every shown control has a name (unnamed: {unnamed})")
    return dialog is not None


def give_focus(window):
    # Without a window manager the X focus does not come back to the window by itself.
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)


def tab_to(reader, label):
    for _ in range(40):
        if reader.focused() == label:
            return True
        key("Tab")
        wait_for(lambda: False, 0.05)
    return check(False, f"Tab reaches {label}")


def press(reader, label):
    """Tab to the control and press Enter on it."""
    if tab_to(reader, label):
        key("Return")


def main():
    home = tempfile.mkdtemp(prefix="mp3-a11y-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/cfg", XDG_RUNTIME_DIR=home + "/run",
               QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               MP3_STATION_DIRECTORY_URL="http://127.0.0.1:9")
    os.makedirs(home + "/run", mode=0o700)
    os.makedirs(home + "/cfg/mp3")
    os.makedirs(home + "/music")
    # Stations that refuse at once: the station list only needs to be shown.
    with open(home + "/cfg/mp3/mp3.snd", "wb") as f:
        f.write(b"Erster Sender\r\nhttp://127.0.0.1:9/a.mp3\r\nZweiter Sender\r\nhttp://127.0.0.1:9/b.mp3\r\n")
    song = home + "/music/steps.mp3"
    shutil.copy(FIXTURES + "/steps.mp3", song)
    with open(home + "/links.pls", "w") as f:
        f.write("[playlist]\nFile1=http://127.0.0.1:9/link.mp3\nTitle1=Ein Link\n")

    started = []
    try:
        bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env)
        started.append(bus)
        wait_for(lambda: subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                         "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                        capture_output=True).returncode == 0, 10)
        player = subprocess.Popen([PLAYER, song], env=env)
        started.append(player)
        reader = Reader(player.pid)
        if not check(wait_for(lambda: reader.find("push button:Pause"), 15) is not None,
                     "the song plays: the Play button reads \"Pause\""):
            return
        window = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(player.pid)],
                                                 capture_output=True, text=True).stdout.split(), 10)[0]
        give_focus(window)
        check(wait_for(reader.focused) == "tree:Ordner", "the folder tree has the focus at start")

        names_given(reader, "song mode")
        tab_cycle(reader, "song", MODES["song"])
        key("shift+Tab")
        check(wait_for(lambda: reader.focused() == "push button:Beenden"), "Shift+Tab goes back")
        key("Tab")

        key("space")
        check(wait_for(lambda: reader.find("push button:Abspielen")) is not None,
              "paused, the Play button reads \"Abspielen\"")
        key("space")
        check(wait_for(lambda: reader.find("push button:Pause")) is not None,
              "playing again, it reads \"Pause\"")

        tab_to(reader, "list:Playliste")
        key("shift+Delete")
        check(wait_for(lambda: reader.focused() == "push button:nein"), "the delete question takes the focus")
        names_given(reader, "delete question")
        tab_cycle(reader, "delete question", MODES["delete question"])
        press(reader, "push button:nein")
        check(wait_for(lambda: reader.focused() == "list:Playliste"), "\"nein\" gives the focus to the playlist")

        press(reader, "push button:Radio")
        check(wait_for(lambda: reader.find("list:Sender")) is not None, "Enter on \"Radio\" shows the stations")
        # Picking a station writes "verbinde.." into the title line.
        tab_to(reader, "list:Sender")
        reader.pump()
        del reader.events[:]
        key("Down", "Return")
        reader.pump(1.0)
        title = reader.title_line()
        announced = [name for role, name in reader.events if role == "label"]
        check(title is not None and title.name in announced and title.name != "Titelzeile",
              f"a new title line is announced as a new name ({title and title.name!r}; {announced})")
        check(reader.focused() == "list:Sender", "the title line does not take the focus")
        names_given(reader, "radio mode")
        tab_cycle(reader, "radio", MODES["radio"])

        press(reader, "push button:Senderliste")
        check(wait_for(lambda: reader.focused() == "text:Sender und Adressen"),
              "the station editor takes the focus")
        names_given(reader, "station editor")
        tab_cycle(reader, "station editor", MODES["station editor"])
        press(reader, "push button:Senderverzeichnis öffnen")
        if dialog_read(reader, "Senderverzeichnis"):
            check(wait_for(lambda: reader.focused() == "text:Suchbegriff"),
                  "the station directory opens with the focus in its search field")
            key("Escape")
            give_focus(window)
        press(reader, "push button:exit")
        check(wait_for(lambda: reader.focused() == "push button:Senderliste"),
              "closed, the station editor gives the focus back")

        press(reader, "push button:MP3")
        wait_for(lambda: reader.find("list:Playliste"))
        second = subprocess.run([PLAYER, home + "/links.pls"], env=env, timeout=20)
        check(second.returncode == 0, "a second start hands the link list over")
        check(wait_for(lambda: reader.focused() == "list:Links"), "the link panel takes the focus")
        names_given(reader, "link panel")
        tab_cycle(reader, "link panel", MODES["link panel"])
        press(reader, "push button:exit")
        check(wait_for(lambda: reader.focused() == "push button:MP3" or reader.focused() is not None
                       and reader.find("list:Links") is None), "the link panel closes by keys")

        # The playlist's menu by Shift+F10 and by its button; both dialogs read, a playlist saved.
        tab_to(reader, "list:Playliste")
        key("shift+F10")
        key("Down")
        # A pop-up menu is no child of the application: a screen reader follows its focus.
        check(wait_for(lambda: reader.pump() or "menu item:laden" in reader.focus_events),
              f"Shift+F10 on the playlist opens its menu, read by its items ({reader.focus_events[-3:]})")
        key("Return")
        dialog_read(reader, "Playliste laden")
        key("Escape")
        give_focus(window)
        press(reader, "push button:Playliste")
        wait_for(lambda: False, 0.3)
        key("Down", "Down", "Return")
        if dialog_read(reader, "Playliste speichern"):
            subprocess.run(["xdotool", "type", "--delay", "20", home + "/gespeichert"], check=True)
            key("Return")
            saved = home + "/gespeichert.m3u"
            check(wait_for(lambda: os.path.exists(saved) and open(saved, "rb").read() == song.encode() + b"\r\n"),
                  "the playlist is saved by keys alone")
    finally:
        for p in reversed(started):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(home, ignore_errors=True)
    print(f"{len(failures)} failure(s)")


if __name__ == "__main__":
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        sys.exit("python3-pyatspi is missing (scripts/packages.txt)")
    main()
    sys.exit(1 if failures else 0)
