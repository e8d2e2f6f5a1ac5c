"""What every journey shares: a private world (HOME and the XDG folders), a
fixture app installed the way a Linux desktop installs one, a tray host, the real
Ombrivel started under X with Qt's accessibility on, and the hands and eyes of a
user: controls found in the accessibility tree by their texts, keys and clicks
through xdotool, and what a user or another program can see (windows, pixels,
files, processes).

The X server, its window manager and the session bus come from
scripts/test-session.sh, which ctest runs every journey under.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

import pyatspi
from gi.repository import GLib

BUILD = Path(os.environ["OVL_BUILD_DIR"])
# The program driven: the build's, or an installed one (CI unpacks its package and
# names the program in it).
OMBRIVEL = Path(os.environ.get("OVL_JOURNEY_PROGRAM") or BUILD / "bin" / "Ombrivel")
XCB_PROBE = Path(os.environ["OVL_XCB_PROBE"])
GLIB_PROBE = Path(os.environ["OVL_GLIB_PROBE"])
NOTIFICATION_SERVER = Path(os.environ["OVL_FAKE_NOTIFICATION_SERVER"])

# The fixture app: what the desktop entry calls it and what its window is titled.
APP_NAME = "Jotter"
APP_ID = "org.example.Jotter"
TAG_SEPARATOR = " \u00b7 "


class JourneyFailure(AssertionError):
    pass


def wait_until(condition, timeout=20.0, what="condition", quiet=False):
    """Polls `condition` until it returns something true; returns that value. When
    it never does: raises, or with `quiet` returns the last false value."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except (RuntimeError, LookupError, OSError, NotImplementedError, GLib.Error) as error:
            # The tree changes under our feet while windows open and close.
            last_error = error
        if time.monotonic() >= deadline:
            if quiet:
                return None
            detail = f" (last error: {last_error})" if last_error else ""
            raise JourneyFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(0.1)


def run(*command, check=True):
    result = subprocess.run(command, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise JourneyFailure(f"{' '.join(map(str, command))} failed: {result.stderr.strip()}")
    return result


def xdotool(*arguments, check=True):
    return run("xdotool", *map(str, arguments), check=check)


def press(*keys):
    xdotool("key", "--clearmodifiers", "--delay", "40", *keys)


def type_text(text):
    xdotool("type", "--delay", "30", text)


# --- windows -----------------------------------------------------------------


def visible_windows(title_pattern):
    result = xdotool("search", "--onlyvisible", "--name", title_pattern, check=False)
    return [int(line) for line in result.stdout.split()] if result.returncode == 0 else []


def window_title(window):
    return xdotool("getwindowname", window).stdout.rstrip("\n")


# The main window's title names the page it shows ("App Lock – Ombrivel"): journeys
# pass MAIN_WINDOW wherever they mean that window, whatever page it shows.
MAIN_WINDOW = "\u2013 Ombrivel"


def _title_pattern(title):
    return f"{re.escape(MAIN_WINDOW)}$" if title == MAIN_WINDOW else f"^{re.escape(title)}$"


def is_window(name, window):
    """Whether a window called `name` is `window` (a title, or MAIN_WINDOW)."""
    return name.endswith(" " + MAIN_WINDOW) if window == MAIN_WINDOW else name == window


def wait_for_window(title, timeout=20.0):
    """The first visible window titled exactly `title` (or the main window)."""
    return wait_until(lambda: (visible_windows(_title_pattern(title)) or [None])[0], timeout,
                      f"a window titled {title!r}")


def wait_for_window_gone(title, timeout=20.0):
    wait_until(lambda: not visible_windows(_title_pattern(title)), timeout, f"the window {title!r} to close")


def screenshot(path):
    run("import", "-window", "root", str(path), check=False)


def window_box(window):
    """Where a window's inside is on the screen: x, y, width, height."""
    info = run("xwininfo", "-id", str(window)).stdout
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]), int(values["Width"]),
            int(values["Height"]))


def pixel(window, x, y):
    """The colour at (x, y) inside a window as the screen shows it, as "RRGGBB"."""
    left, top, _, _ = window_box(window)
    left, top = left + x, top + y
    out = run("import", "-window", "root", "-crop", f"1x1+{left}+{top}", "-depth", "8", "txt:-").stdout
    # "0,0: (59,143,217)  #3B8FD9  srgb(59,143,217)"
    return out.split("#", 2)[-1].split()[0][:6].upper()


# --- processes -----------------------------------------------------------------


def processes_with(variable, value):
    """Pids whose environment sets `variable` to `value`."""
    wanted = f"{variable}={value}".encode()
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            environment = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if wanted in environment:
            found.append(int(entry.name))
    return found


def spaces_processes(support):
    """Pids of copies whose Space folder lies under `support`."""
    prefix = f"OVL_SPACE_ROOT={support}/".encode()
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if any(item.startswith(prefix) for item in (entry / "environ").read_bytes().split(b"\0")):
                    found.append(int(entry.name))
            except OSError:
                pass
    return found


def environment_of(pid):
    raw = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
    return dict(item.decode(errors="replace").split("=", 1) for item in raw if b"=" in item)


# --- the accessibility tree ----------------------------------------------------------


def _pump_events():
    """Hands the accessibility events that have arrived to their listeners."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def _name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def _role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def _showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


class Ombrivel:
    """The running program, reached through its accessibility tree."""

    def __init__(self, process):
        self.process = process

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and _name(app) == "Ombrivel":
                return app
        return None

    @staticmethod
    def _walk(node, depth=0):
        if node is None or depth > 60:
            return
        yield node
        try:
            count = node.childCount
        except Exception:
            return
        for index in range(count):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            yield from Ombrivel._walk(child, depth + 1)

    def find_all(self, name=None, role=None, window=None, showing=True, contains=False):
        """Controls whose accessible name is `name` (or contains it), of a role."""
        app = self.application()
        if app is None:
            return []
        roots = []
        for index in range(app.childCount):
            top = app.getChildAtIndex(index)
            if window is None or is_window(_name(top), window):
                roots.append(top)
        found = []
        for root in roots:
            if root is None or (showing and not _showing(root)):
                continue
            for node in self._walk(root):
                if role is not None and _role(node) != role:
                    continue
                text = _name(node)
                if name is not None and (name not in text if contains else text != name):
                    continue
                if showing and not _showing(node):
                    continue
                found.append(node)
        return found

    def find(self, name, role=None, window=None, timeout=20.0, contains=False):
        def first():
            nodes = self.find_all(name, role, window, contains=contains)
            return nodes[0] if nodes else None

        where = f" in {window!r}" if window else ""
        return wait_until(first, timeout, f"a {role or 'control'} named {name!r}{where}")

    # Views are remade as the state they show changes, and a control found a moment
    # ago may be gone: each step below looks its control up afresh until it can act.

    def click(self, name, role="push button", window=None, timeout=20.0):
        """Presses a control the way a user's click does: its default action."""

        def pressed():
            control = self.find(name, role, window, timeout)
            if not control.getState().contains(pyatspi.STATE_ENABLED):
                return False
            control.queryAction().doAction(0)
            return True

        wait_until(pressed, timeout, f"{name!r} to be pressed")

    def press_space(self, name, role="check box", window=None, timeout=20.0):
        """Moves the keyboard focus to a control and presses the space bar, as a user
        tabbing to it does; works where the control is scrolled out of sight."""

        def focused():
            control = self.find(name, role, window, timeout)
            self.activate_window_of(control)
            control.queryComponent().grabFocus()
            return wait_until(lambda: control.getState().contains(pyatspi.STATE_FOCUSED), 2, "focus", quiet=True)

        wait_until(focused, timeout, f"the keyboard focus on {name!r}")
        press("space")

    def is_checked(self, name, window=None):
        return self.find(name, "check box", window).getState().contains(pyatspi.STATE_CHECKED)

    def set_checked(self, name, checked, window=None):
        """Switches a check box or switch with the keyboard until it shows `checked`."""
        if self.is_checked(name, window) != checked:
            self.press_space(name, "check box", window)
            wait_until(lambda: self.is_checked(name, window) == checked, 10,
                       f"{name!r} to be {'on' if checked else 'off'}")

    def type_into(self, name, text, role="text", window=None):
        """Types into a text field with the keyboard, over what it held."""

        def focused():
            field = self.find(name, role, window)
            self.activate_window_of(field)
            field.queryComponent().grabFocus()
            return wait_until(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 2, "focus", quiet=True)

        wait_until(focused, 20, f"the keyboard focus in {name!r}")
        press("ctrl+a")
        type_text(text)
        wait_until(lambda: self.find(name, role, window).queryText().getText(0, -1) == text, 10,
                   f"{name!r} to read {text!r}")

    def activate_window_of(self, control):
        """Brings the window holding a control to the front, as a click on it would."""
        top = control
        while top.parent is not None and _role(top.parent) != "application":
            top = top.parent
        if not _name(top):
            return  # an untitled sheet has the focus of its own accord
        window = wait_for_window(_name(top))
        xdotool("windowactivate", "--sync", window, check=False)

    def open_page(self, name):
        """Picks a page in the main window's sidebar; waits for the window's title bar
        to name it."""
        xdotool("windowactivate", "--sync", wait_for_window(MAIN_WINDOW), check=False)

        def shown():
            return self.find_all(name, "label", window=MAIN_WINDOW)

        def clicked():
            # The sidebar is remade as Spaces start and stop: the row is looked up
            # afresh for each try. Rows may be scrolled out of sight, so they are
            # pressed through their action rather than the mouse. The row of the
            # page shown is a check box that is on.
            if shown():
                return True
            # Other buttons may carry the page's name too (the inspector's Terminal
            # button): the sidebar's row is the leftmost.
            rows = self.find_all(name, "push button", window=MAIN_WINDOW)
            if rows:
                row = min(rows, key=lambda r: r.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x)
                row.queryAction().doAction(0)
                wait_until(shown, 2, "the page", quiet=True)
            return shown()

        wait_until(clicked, 20, f"the page {name!r}")

    def main_window_active(self):
        frames = [frame for frame in self.find_all(role="frame") if is_window(_name(frame), MAIN_WINDOW)]
        return bool(frames) and frames[0].getState().contains(pyatspi.STATE_ACTIVE)

    def switch_away_and_back(self, other_window):
        """The user goes to another window and comes back to Ombrivel's."""
        xdotool("windowactivate", "--sync", other_window)
        # Qt lets a moment pass before it counts the program as left.
        wait_until(lambda: not self.main_window_active(), 10, "Ombrivel to be left")
        xdotool("windowactivate", "--sync", wait_for_window(MAIN_WINDOW))
        wait_until(self.main_window_active, 10, "Ombrivel to be back in front")

    def click_at(self, control, button=1):
        """A real click of the mouse in the middle of a control."""
        box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # No --sync: it waits for the pointer to move and so hangs when it is there already.
        xdotool("mousemove", box.x + box.width // 2, box.y + box.height // 2, "click", button)

    def _focused_after(self, act, role, what, nudge=None, until=None):
        """Does `act` and returns the control of `role` that then takes the keyboard
        focus (the last one, once `until` holds for it), pressing `nudge` while none
        has. Qt leaves pop-ups (menus, the tray's panel) out of the tree of windows,
        so they are found as a screen reader finds them: through the focus."""
        focused = []

        def on_focus(event):
            if _role(event.source) == role and event.detail1:
                focused.append(event.source)

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        try:
            act()
            # A key goes once the one before has moved the focus (or seems lost),
            # so that the focus does not run past the control wanted.
            last_press = {"seen": -1, "at": 0.0}

            def taken():
                _pump_events()
                if focused and (until is None or until(focused[-1])):
                    return focused[-1]
                moved = len(focused) > last_press["seen"]
                if nudge and (moved or time.monotonic() - last_press["at"] > 1.0):
                    press(nudge)
                    last_press.update(seen=len(focused), at=time.monotonic())
                return None

            return wait_until(taken, 10, what)
        finally:
            pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")

    def choose_from_menu(self, control, *path):
        """Right-clicks a control and picks an item of the menu it opens, through
        the submenus the path names first, as the keyboard goes through them."""
        self.activate_window_of(control)
        entry = self._focused_after(lambda: self.click_at(control, 3), "menu item", f"the menu of {_name(control)!r}",
                                    nudge="Down")
        for depth, item in enumerate(path):
            menu = entry.parent
            names = [_name(menu.getChildAtIndex(index)) for index in range(menu.childCount)]
            if item not in names:
                raise JourneyFailure(f"no {item!r} in the menu: {names}")
            if depth + 1 == len(path):
                menu.getChildAtIndex(names.index(item)).queryAction().doAction(0)
                return
            self._focused_after(lambda: None, "menu item", f"{item!r} in the menu", nudge="Down",
                                until=lambda focused: _name(focused) == item)
            entry = self._focused_after(lambda: press("Right"), "menu item", f"the submenu {item!r}",
                                        until=lambda focused: _name(focused) not in names)

    def open_tray_panel(self):
        """Clicks Ombrivel's item in the tray; returns the panel it opens."""

        def tray_item():
            found = xdotool("search", "--classname", "^Ombrivel$", check=False).stdout.split()
            return next((int(w) for w in found if window_box(int(w))[2] <= 64), None)

        x, y, width, height = window_box(wait_until(tray_item, 10, "Ombrivel's item in the tray"))
        control = self._focused_after(lambda: xdotool("mousemove", x + width // 2, y + height // 2, "click", 1),
                                      "push button", "the tray's panel", nudge="Tab")
        while control.parent is not None and _role(control.parent) != "application":
            control = control.parent
        return control

    @staticmethod
    def find_in(popup, name, role):
        """A control of a pop-up by its name and role."""
        found = next((node for node in Ombrivel._walk(popup) if _name(node) == name and _role(node) == role), None)
        if found is None:
            raise JourneyFailure(f"no {role} named {name!r} in the pop-up")
        return found

    @staticmethod
    def buttons_in(panel):
        """The push buttons of a pop-up, by name, with their descriptions."""
        return {_name(node): node.description for node in Ombrivel._walk(panel) if _role(node) == "push button"}

    def texts(self, window=None):
        """Every accessible name showing, for failure reports."""
        return [f"{_role(node)}: {_name(node)}" for node in self.find_all(window=window) if _name(node)]


# --- the world ----------------------------------------------------------------------


class World:
    """A private HOME with the fixture app installed as a desktop app."""

    def __init__(self, name):
        self.name = name
        # In memory where the machine offers it: the journeys' limit on how long the
        # event loop may be held measures Ombrivel, not how long a disk shared with the
        # rest of the suite takes to flush a save.
        memory = Path("/dev/shm")
        where = memory if memory.is_dir() and os.access(memory, os.W_OK) else None
        self.root = Path(tempfile.mkdtemp(prefix=f"ovl-journey-{name}-", dir=where))
        self.home = self.root / "home"
        self.system_share = self.root / "share"
        self.app_folder = self.root / "opt" / "jotter"
        for folder in (self.home, self.system_share / "applications", self.app_folder):
            folder.mkdir(parents=True, exist_ok=True)
        self.install_app()

    @property
    def environment(self):
        # The caller's own root must not leak in: with it, Ombrivel would work in the
        # caller's folders instead of this world's temporary home.
        env = {key: value for key, value in os.environ.items()
               if key != "OVL_ROOT" and not key.startswith("OVL_SPACE_")}
        env.update(
            HOME=str(self.home),
            XDG_CONFIG_HOME=str(self.home / ".config"),
            XDG_DATA_HOME=str(self.home / ".local/share"),
            XDG_CACHE_HOME=str(self.home / ".cache"),
            XDG_STATE_HOME=str(self.home / ".local/state"),
            XDG_DATA_DIRS=str(self.system_share),
            XDG_RUNTIME_DIR=str(self.root / "run"),
        )
        (self.root / "run").mkdir(mode=0o700, exist_ok=True)
        return env

    @property
    def support(self):
        """Ombrivel's own folder, where a user's desktop keeps application data."""
        return self.home / ".local/share/Ombrivel"

    @property
    def app_program(self):
        return self.app_folder / "jotter"

    def install_app(self, build=1):
        """Installs (or updates) the fixture app: a program in its own folder under
        opt and a desktop entry naming it, as a distribution package lays one out.
        Each build of the program differs in size, as a real update does."""
        program = self.app_program
        temporary = program.with_suffix(".new")
        temporary.write_bytes(XCB_PROBE.read_bytes() + f"{APP_NAME} build {build}\n".encode().ljust(4096 * build))
        temporary.chmod(0o755)
        temporary.replace(program)
        entry = self.system_share / "applications" / f"{APP_ID}.desktop"
        entry.write_text(
            "[Desktop Entry]\nType=Application\n"
            f"Name={APP_NAME}\nComment=Notes\n"
            f"Exec={program} normal:480x320:{APP_NAME}\nTerminal=false\nCategories=Office;\n"
        )

    def install_chatter(self):
        """A second app without windows that posts a notification, "ping" and its
        number, every 300 ms for as long as it runs."""
        folder = self.root / "opt" / "chatter"
        folder.mkdir(parents=True)
        shutil.copyfile(GLIB_PROBE, folder / "chatter")
        (folder / "chatter").chmod(0o755)
        (self.system_share / "applications" / "org.example.Chatter.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Chatter\n"
            f"Exec={folder / 'chatter'} notify-repeat ping 100000 300\nTerminal=false\n")

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def symbolised(report):
    """The stall report with each "  module+0xoffset" frame turned into the function
    and source line addr2line finds for it, where it finds one."""
    lines = []
    for line in report.splitlines():
        frame = line.strip().split(" ", 1)[0]
        module, plus, offset = frame.rpartition("+0x")
        if not line.startswith("  ") or not plus or shutil.which("addr2line") is None:
            lines.append(line)
            continue
        # A return address: the call is the byte before it.
        address = hex(int(offset, 16) - 1)
        found = subprocess.run(["addr2line", "-f", "-C", "-i", "-e", module, address],
                               capture_output=True, text=True, check=False).stdout.split("\n")
        where = " ".join(f"{function} ({place.rsplit('/', 1)[-1]})"
                         for function, place in zip(found[0::2], found[1::2]) if function != "??")
        lines.append(f"  {where or frame}")
    return "\n".join(lines) + "\n"


class Journey:
    """One journey's run: the world, the tray host, Ombrivel, and what is left behind
    in the output folder when a step fails."""

    def __init__(self, name):
        self.name = name
        self.output = Path(os.environ.get("OVL_JOURNEY_OUTPUT", BUILD / "journeys")) / name
        shutil.rmtree(self.output, ignore_errors=True)
        self.output.mkdir(parents=True, exist_ok=True)
        self.world = World(name)
        self.children = []
        self.app = None
        # Where Ombrivel reports each time its event loop was held past 100 ms.
        self.stalls = self.output / "stalls.txt"

    def start_desktop(self):
        """What a desktop session has running before the user starts Ombrivel."""
        self.start_tray()
        self.start_file_manager()

    def start_tray(self):
        tray = subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "200",
             "--heighttype", "pixel", "--height", "32", "--transparent", "false", "--SetDockType", "true"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.world.environment)
        self.children.append(tray)
        wait_until(lambda: visible_windows("^panel$") or xdotool("search", "--class", "trayer", check=False).stdout,
                   10, "the tray host")

    def start_file_manager(self):
        """A file manager on the bus, as every desktop has; what it is asked to show
        is kept in `self.shown_in_file_manager`."""
        self.shown_in_file_manager = self.output / "file-manager.txt"
        self.shown_in_file_manager.write_text("")
        manager = subprocess.Popen([sys.executable, str(Path(__file__).with_name("file_manager.py")),
                                    str(self.shown_in_file_manager)], stdout=subprocess.PIPE, text=True)
        self.children.append(manager)
        if manager.stdout.readline().strip() != "ready":
            raise JourneyFailure("the file manager did not start")

    def start_notification_server(self):
        """The desktop's notification server; what reaches it is kept in
        `self.notifications`, one "notify APP|SUMMARY" a line."""
        self.notifications = self.output / "notifications.txt"
        with open(self.notifications, "w") as out:
            server = subprocess.Popen([str(NOTIFICATION_SERVER)], stdout=out)
        self.children.append(server)
        wait_until(lambda: "ready" in self.notifications.read_text(), 10, "the notification server")

    def start_other_app(self, title="Notes"):
        """Another program the user works in, with one window; returns the window."""
        other = subprocess.Popen([str(XCB_PROBE), f"normal:300x200:{title}"], stdout=subprocess.DEVNULL,
                                 env=self.world.environment)
        self.children.append(other)
        return wait_for_window(title)

    def start_ombrivel(self):
        """Starts Ombrivel with its accessibility on, its output kept in the output
        folder as ombrivel.log; returns it once its main window shows."""
        env = self.world.environment
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   OVL_EVENT_LOOP_STALL_REPORT=str(self.stalls))
        with open(self.output / "ombrivel.log", "ab") as log:
            process = subprocess.Popen([str(OMBRIVEL)], stdout=log, stderr=subprocess.STDOUT, env=env)
        self.children.append(process)
        self.app = Ombrivel(process)
        wait_until(self.app.application, 30, "Ombrivel in the accessibility tree")
        wait_for_window(MAIN_WINDOW, 30)
        return self.app

    app_path = OMBRIVEL

    def record_failure(self, error):
        screenshot(self.output / "failure.png")
        lines = [f"{self.name} failed: {error}", "", traceback.format_exc()]
        if self.app is not None and self.app.process.poll() is not None:
            # A negative status is the signal that ended it.
            lines.insert(1, f"Ombrivel had ended, with status {self.app.process.returncode}")
        if self.app is not None:
            try:
                lines += ["", "Showing controls:"] + self.app.texts()
            except Exception as listing:
                lines.append(f"(no accessibility tree: {listing})")
        windows = xdotool("search", "--onlyvisible", "--name", ".", check=False).stdout.split()
        lines += ["", "Visible windows:"] + [repr(window_title(w)) for w in windows]
        logs = self.world.support / "Logs"
        if logs.is_dir():
            shutil.copytree(logs, self.output / "logs", dirs_exist_ok=True)
        if (self.world.support / "spaces.json").exists():
            shutil.copyfile(self.world.support / "spaces.json", self.output / "spaces.json")
        (self.output / "failure.txt").write_text("\n".join(lines) + "\n")

    def check_event_loop(self):
        """Fails the journey when any of its actions held Ombrivel's event loop for
        more than 100 ms, naming the functions it was held in."""
        if not self.stalls.exists() or not self.stalls.read_text().strip():
            return
        report = symbolised(self.stalls.read_text())
        (self.output / "stalls-symbolised.txt").write_text(report)
        raise JourneyFailure("Ombrivel's event loop was held for more than 100 ms:\n" + report)

    def finish(self):
        for child in reversed(self.children):
            if isinstance(child, subprocess.Popen) and child.poll() is None:
                child.terminate()
                try:
                    child.wait(10)
                except subprocess.TimeoutExpired:
                    child.kill()
        # No copy outlives the journey.
        for pid in processes_with("HOME", str(self.world.home)) + spaces_processes(self.world.support):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.world.remove()


def main(journeys):
    """Runs the journey named on the command line; prints where its traces are kept."""
    name = sys.argv[1] if len(sys.argv) > 1 else ""
    if name not in journeys:
        print(f"usage: {sys.argv[0]} {{{','.join(journeys)}}}", file=sys.stderr)
        return 2
    journey = Journey(name)
    started = time.monotonic()
    try:
        journeys[name](journey)
        journey.check_event_loop()
    except BaseException as error:
        journey.record_failure(error)
        print(f"FAILED: {error}", file=sys.stderr)
        print(f"screenshot, Ombrivel's log and the controls showing are in {journey.output}", file=sys.stderr)
        traceback.print_exc()
        return 1
    finally:
        journey.finish()
    print(f"{name}: passed in {time.monotonic() - started:.1f} s")
    return 0
