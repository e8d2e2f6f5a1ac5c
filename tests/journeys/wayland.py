"""Ombrivel on a Wayland desktop: sway, headless, with Xwayland and its bar as the
tray's host, on the journey's own runtime folder and session bus (each journey has
its own compositor, so they run side by side). Ombrivel is started as a desktop
starts it, with nothing said about the window system, once with Qt's Wayland plugin
there and once without it.

Run one with `wayland.py NAME` under scripts/test-session.sh (ctest does).
"""

import json
import os
import subprocess
import time
from pathlib import Path

import pyatspi
from journey import (APP_NAME, MAIN_WINDOW, TAG_SEPARATOR, Ombrivel, main, press, run, wait_for_window, wait_until,
                     window_box, xdotool)
from journeys import copy_processes, expect, make_space

WORK = f"{APP_NAME}{TAG_SEPARATOR}Work"
# Ombrivel's tray icon: white on its accent's plate.
ACCENT = (0xE5, 0x48, 0x4D)

SWAY_CONFIG = """\
xwayland enable
output HEADLESS-1 resolution 1280x800 position 0 0
# Requests to bring a window forward are honoured, as a user of sway who wants
# that sets it (sway's own default only marks the window as urgent).
focus_on_window_activation focus
default_border none
bar {
    position top
    height 24
    tray_output *
    status_command while :; do echo; sleep 60; done
    colors {
        background #1d1d1d
        statusline #ffffff
    }
}
"""


class WaylandDesktop:
    """The compositor and what it started; its sockets in the journey's runtime folder."""

    def __init__(self, journey):
        self.journey = journey
        self.runtime = Path(journey.world.environment["XDG_RUNTIME_DIR"])
        # The accessibility bus keeps its socket in the runtime folder it is started
        # with, else in the user's home, which journeys running side by side share.
        run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
            "--method", "org.freedesktop.DBus.UpdateActivationEnvironment", f"{{'XDG_RUNTIME_DIR': '{self.runtime}'}}")
        config = journey.output / "sway.config"
        config.write_text(SWAY_CONFIG)
        env = journey.world.environment
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"):
            env.pop(name, None)
        env.update(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
                   WLR_HEADLESS_OUTPUTS="1")
        command = ["sway", "--config", str(config)]
        if os.geteuid() == 0:
            # sway will not run as root. In a user namespace of its own it is an
            # ordinary user, while its files and its connections to the bus stay
            # root's, as the rest of the journey is.
            command = ["unshare", "--user", "--map-user=1000", "--map-group=1000"] + command
        with open(journey.output / "sway.log", "ab") as log:
            self.process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
        journey.children.append(self.process)
        socket = wait_until(lambda: next(self.runtime.glob("sway-ipc.*.sock"), None), 20, "sway to start")
        os.environ["SWAYSOCK"] = str(socket)
        os.environ["XDG_RUNTIME_DIR"] = str(self.runtime)
        os.environ["WAYLAND_DISPLAY"] = wait_until(
            lambda: next((p.name for p in self.runtime.glob("wayland-*") if not p.name.endswith(".lock")), None),
            20, "sway's Wayland socket")
        # Xwayland's display, as sway hands it to the programs it starts.
        told = self.runtime / "sway-environment"
        self.swaymsg("exec", f"env > {told}")
        display = wait_until(lambda: next((line.split("=", 1)[1] for line in
                                           (told.read_text().splitlines() if told.exists() else [])
                                           if line.startswith("DISPLAY=")), None), 20, "Xwayland's display")
        os.environ.update(DISPLAY=display, XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="sway")
        # The bar registers as the host of tray items.
        wait_until(self.tray_host_is_up, 20, "sway's bar to host tray items")

    def swaymsg(self, *arguments):
        return run("swaymsg", *arguments).stdout

    def tree(self):
        return json.loads(run("swaymsg", "-t", "get_tree", "--raw").stdout)

    def focused_title(self):
        """The title of the window that has the keyboard focus in the compositor."""
        nodes = [self.tree()]
        while nodes:
            node = nodes.pop()
            if node.get("focused") and node.get("type") in ("con", "floating_con"):
                return node.get("name") or ""
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return ""

    def focus(self, title):
        self.swaymsg(f'[title="^{title}$"]', "focus")
        wait_until(lambda: self.focused_title() == title, 10, f"{title!r} to have the focus")

    @staticmethod
    def tray_items():
        result = run("gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                     "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get",
                     "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems", check=False)
        return result.stdout if result.returncode == 0 else ""

    def tray_host_is_up(self):
        result = run("gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                     "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get",
                     "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered", check=False)
        return "true" in result.stdout

    def screenshot(self, path):
        run("grim", str(path))


def ombrivel_item(pid):
    """The bus name of Ombrivel's tray item, once the bar knows it."""
    name = f"org.kde.StatusNotifierItem-{pid}-"
    items = WaylandDesktop.tray_items()
    start = items.find(name)
    if start < 0:
        return None
    end = start + len(name)
    while end < len(items) and items[end].isdigit():
        end += 1
    return items[start:end]


def accent_pixels(path, box):
    """How many pixels inside `box` (x, y, width, height) of a screenshot are of the
    tray icon's plate."""
    x, y, width, height = box
    out = run("convert", str(path), "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "txt:-").stdout
    count = 0
    for line in out.splitlines()[1:]:
        rgb = line.split("(", 1)[-1].split(")", 1)[0].split(",")[:3]
        try:
            r, g, b = (int(float(value)) for value in rgb)
        except ValueError:
            continue
        count += all(abs(have - want) < 24 for have, want in zip((r, g, b), ACCENT))
    return count


def start_ombrivel(journey, with_qt_wayland):
    """Ombrivel as a desktop starts it: no window system named. Without Qt's Wayland
    plugin, Qt finds only the others, as on a machine without qt6-wayland."""
    env = journey.world.environment
    env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    plugins = Path(run("qtpaths6", "--query", "QT_INSTALL_PLUGINS").stdout.strip()) / "platforms"
    has_wayland_plugin = any(plugins.glob("libqwayland*.so"))
    expect(has_wayland_plugin, f"Qt's Wayland plugin is not installed in {plugins} (qt6-wayland)")
    if not with_qt_wayland:
        without = journey.world.root / "qt-platforms"
        without.mkdir()
        for plugin in plugins.glob("*.so"):
            if not plugin.name.startswith("libqwayland"):
                (without / plugin.name).symlink_to(plugin)
        env["QT_QPA_PLATFORM_PLUGIN_PATH"] = str(without)
    # The accessibility bus is up before Ombrivel looks for it.
    pyatspi.Registry.getDesktop(0)
    with open(journey.output / "ombrivel.log", "ab") as log:
        process = subprocess.Popen([str(journey.app_path)], stdout=log, stderr=subprocess.STDOUT, env=env)
    journey.children.append(process)
    journey.app = Ombrivel(process)
    wait_until(journey.app.application, 60, "Ombrivel in the accessibility tree")
    return journey.app


def a_wayland_desktop(journey, with_qt_wayland):
    """The hot key of a Space opens it while an X11 app has the focus; the Shortcuts
    page tells the session's truth and the command to bind; a second start with the
    Space's link brings its running copy forward; the tray icon shows on the dark bar,
    and its panel opens beside it and stays open until the user clicks elsewhere."""
    desktop = WaylandDesktop(journey)
    journey.start_file_manager()
    notes = journey.start_other_app("Notes")
    app = start_ombrivel(journey, with_qt_wayland)
    # Ombrivel draws through X11 (Xwayland) whether or not Qt could draw on Wayland:
    # its windows are X11 windows.
    wait_for_window("Welcome to Ombrivel", 30)
    app.click("Look Around First", window="Welcome to Ombrivel")
    space = make_space(journey, "Work", "Green")
    app.click("Done", window="Ready")

    # The Shortcuts page says what is true here, and what to bind by hand.
    app.open_page("Shortcuts")
    switcher = app.find("Switcher shortcut", "filler", window=MAIN_WINDOW)
    expect(switcher.description == "Works while an X11 app is in front.",
           f"the switcher's shortcut says {switcher.description!r}")
    app.find("reach Ombrivel only while an X11 app is in front", "label", window=MAIN_WINDOW, contains=True)
    command = app.find("ombrivel://open/work", "label", window=MAIN_WINDOW, contains=True)
    expect(command.name == f"{journey.app_path} ombrivel://open/work", f"the command shown is {command.name!r}")
    desktop.screenshot(journey.output / "shortcuts.png")

    # The Space's hot key, pressed while an X11 app has the compositor's focus. The key
    # goes in at Xwayland, with its keyboard map: a virtual keyboard of the compositor
    # would bring a keyboard map of its own.
    desktop.focus("Notes")
    press("ctrl+alt+1")
    wait_until(lambda: copy_processes(space), 20, "the hot key to open Work")
    wait_until(lambda: desktop.focused_title() == WORK, 20, "Work's window to come forward")

    # A second start with the Space's link, as a launcher or a desktop shortcut runs it.
    desktop.focus("Notes")
    opened = subprocess.run([str(journey.app_path), "ombrivel://open/work"], env=journey.world.environment,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    expect(opened.returncode == 0, "the second start failed")
    wait_until(lambda: desktop.focused_title() == WORK, 20, "the second start to bring Work forward")
    expect(len(copy_processes(space)) >= 1, "Work's copy is not running")

    # The tray icon, hosted by sway's bar: it reads on the dark bar.
    item = wait_until(lambda: ombrivel_item(app.process.pid), 20, "Ombrivel's item in sway's bar")
    shot = journey.output / "bar.png"

    def icon_drawn():
        desktop.screenshot(shot)
        return accent_pixels(shot, (1280 - 200, 0, 200, 24)) >= 40

    wait_until(icon_drawn, 20, "the tray icon to show on the bar")

    # The bar's click reaches the item with where it was; the panel opens there.
    click = (1268, 12)
    run("gdbus", "call", "--session", "--dest", item, "--object-path", "/StatusNotifierItem", "--method",
        "org.kde.StatusNotifierItem.Activate", str(click[0]), str(click[1]))

    def panel():
        """The panel's window: Ombrivel's one placed by itself, out of sway's hands."""
        found = xdotool("search", "--onlyvisible", "--pid", app.process.pid, check=False).stdout.split()
        for window in map(int, found):
            if "Override Redirect State: yes" in run("xwininfo", "-id", str(window), check=False).stdout:
                return window, window_box(window)
        return None

    window, (x, y, width, height) = wait_until(panel, 20, "the tray's panel to open")
    expect(x <= click[0] <= x + width, f"the panel at {x}..{x + width} is not beside the item at {click[0]}")
    expect(click[1] < y <= click[1] + 40, f"the panel's top at {y} does not hang below the bar")
    time.sleep(2)
    expect(panel() is not None, "the panel closed by itself")
    # The user clicks elsewhere: on the other app's window.
    nx, ny, nwidth, nheight = window_box(notes)
    xdotool("mousemove", nx + nwidth // 2, ny + nheight // 2, "click", 1)
    wait_until(lambda: panel() is None, 10, "the panel to close on a click elsewhere")


def with_qt_wayland(journey):
    a_wayland_desktop(journey, True)


def without_qt_wayland(journey):
    a_wayland_desktop(journey, False)


if __name__ == "__main__":
    raise SystemExit(main({"with_qt_wayland": with_qt_wayland, "without_qt_wayland": without_qt_wayland}))
