"""The journeys: each one a user's road through Ombrivel from a first start.

Run one with `journeys.py NAME` under scripts/test-session.sh --display (ctest does).
"""

import json
import sys
from pathlib import Path

from journey import (APP_NAME, TAG_SEPARATOR, JourneyFailure, environment_of, main, pixel, press,
                     processes_with, type_text, visible_windows, wait_for_window, wait_for_window_gone,
                     wait_until, window_title)

WORK = f"{APP_NAME}{TAG_SEPARATOR}Work"
GREEN = "2FA37A"


def expect(condition, message):
    if not condition:
        raise JourneyFailure(message)


# --- what a user or another program sees -----------------------------------------


def registry(journey):
    path = journey.world.support / "spaces.json"
    return json.loads(path.read_text()) if path.exists() else {"spaces": [], "sets": []}


def space_named(journey, name):
    for space in registry(journey).get("spaces", []):
        if space["name"] == name:
            return space
    return None


def copy_processes(space):
    return processes_with("OVL_SPACE_ID", space["id"])


# --- steps every journey takes --------------------------------------------------------


def start_fresh(journey):
    journey.start_tray()
    app = journey.start_ombrivel()
    # A first start with no Spaces greets the user.
    wait_for_window("Welcome to Ombrivel")
    return app


def make_space(journey, name, color_name, badge=None):
    """New Space → the fixture app → name, colour (and badge) → Create Space → Ready."""
    app = journey.app
    # The scan that turns installed apps into bundles runs as the window shows.
    wait_until(lambda: (journey.world.support / "Sources" / f"{APP_NAME}.app").exists(), 20,
               "the installed apps to be scanned")
    app.click("New Space", window="Ombrivel")
    wait_for_window("New Space")
    app.click(f"{APP_NAME}, Ready", window="New Space")
    wait_for_window("Make it yours")
    app.type_into("Space name", name, window="Make it yours")
    app.press_space_on(app.find(color_name, "check box", window="Make it yours"))
    if badge:
        app.press_space_on(app.find(badge, "check box", window="Make it yours"))
    app.set_checked("Show Space name in title bar", True, window="Make it yours")
    # Opening is the user's next step, not the build's.
    app.set_checked("Open it when it\u2019s ready", False, window="Make it yours")
    app.click("Create Space", window="Make it yours")
    wait_for_window("Ready", 60)
    space = space_named(journey, name)
    expect(space is not None and space.get("build"), f"the registry holds no built Space {name!r}")
    return space


def open_from_ready_page(journey, space):
    journey.app.click(f"Open {APP_NAME}{TAG_SEPARATOR}{space['name']}", window="Ready")
    wait_for_window_gone("Ready")
    return wait_until(lambda: copy_processes(space), 20, f"the copy of {space['name']} to run")


# --- the journeys -----------------------------------------------------------------------


def first_space(journey):
    """First start with no Spaces: welcome sheet, empty library; New Space → the app →
    "Work", a colour → build → Ready → Open: the copy runs as its Space, with its own
    data folder, its windows tagged with the Space's name and strip."""
    app = start_fresh(journey)
    app.click("Look Around First", window="Welcome to Ombrivel")
    wait_for_window_gone("Welcome to Ombrivel")
    app.find("Make Your First Space", "push button", window="Ombrivel")

    space = make_space(journey, "Work", "Green", badge="Letter")
    expect(space["badge"] == {"letter": {}}, f"badge {space['badge']}")
    expect(space["colorHex"].upper() == GREEN, f"colour {space['colorHex']}")
    copy = Path(space["build"]["bundlePath"])
    expect((copy / "Contents/Info.plist").is_file(), f"no copy at {copy}")
    expect(not copy_processes(space), "the copy runs before Open")

    pids = open_from_ready_page(journey, space)
    folder = journey.world.support / "Spaces" / space["folderName"]
    environment = environment_of(pids[0])
    expect(environment.get("HOME") == str(folder / "Home"), f"HOME is {environment.get('HOME')}")
    expect((folder / "Home").is_dir(), "the data folder was not made")
    expect(environment.get("HOME") != str(journey.world.home), "the copy shares the user's home")

    # Its window carries the Space's name in its title and its colour in a strip on top.
    window = wait_for_window(WORK)
    wait_until(lambda: pixel(window, 10, 1) == GREEN, 10, "the Space's strip on the copy's window")
    expect(pixel(window, 10, 40) != GREEN, "the strip covers the window")


JOURNEYS = {
    "first_space": first_space,
}

if __name__ == "__main__":
    sys.exit(main(JOURNEYS))
