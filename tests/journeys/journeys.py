"""The journeys: each one a user's road through Ombrivel from a first start.

Run one with `journeys.py NAME` under scripts/test-session.sh --display (ctest does).
"""

import json
import os
import plistlib
import re
import subprocess
import sys
import zipfile
from pathlib import Path

import pyatspi
from journey import (APP_NAME, MAIN_WINDOW, TAG_SEPARATOR, JourneyFailure, environment_of, main, pixel, press,
                     processes_with, type_text, visible_windows, wait_for_window, wait_for_window_gone,
                     wait_until, xdotool)

WORK = f"{APP_NAME}{TAG_SEPARATOR}Work"
GREEN = "2FA37A"
BLUE = "3B8FD9"
WHITE = "FFFFFF"  # the fixture app's windows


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


def space_folder(journey, space):
    return journey.world.support / "Spaces" / space["folderName"]


def files_outside_ombrivel(journey, *also_skipped):
    """Every file of the user's world that is not Ombrivel's own, with its size and
    modification time. Ombrivel's own: its data folder (the copies' folder inside it), its
    command-line folder and preferences, and the desktop entries and icons it makes
    for copies; the Qt file dialog's memory of the last folder is the dialog's."""
    home = journey.world.home
    skipped = {journey.world.support, home / ".ombrix",
               home / ".config/com.quillfen.Ombrivel.plist", home / ".config/QtProject.conf",
               home / ".local/share/icons/ombrivel", home / ".local/share/applications/mimeinfo.cache",
               journey.world.root / "run", *also_skipped}
    found = {}
    for folder, folders, files in os.walk(journey.world.root):
        folder = Path(folder)
        folders[:] = [name for name in folders if folder / name not in skipped]
        for name in files:
            path = folder / name
            if path in skipped or name.startswith("com.quillfen.Ombrivel.space."):
                continue
            info = path.lstat()
            found[str(path.relative_to(journey.world.root))] = (info.st_size, info.st_mtime_ns)
    return found


def copy_processes(space):
    return processes_with("OVL_SPACE_ID", space["id"])


# --- steps every journey takes --------------------------------------------------------


def start_fresh(journey):
    journey.start_desktop()
    app = journey.start_ombrivel()
    # A first start with no Spaces greets the user.
    wait_for_window("Welcome to Ombrivel")
    return app


def make_space(journey, name, color_name, badge=None, app_name=APP_NAME):
    """New Space → the app → name, colour (and badge) → Create Space → Ready."""
    app = journey.app
    # The scan that turns installed apps into bundles runs as the window shows.
    wait_until(lambda: (journey.world.support / "Sources" / f"{app_name}.app").exists(), 20,
               "the installed apps to be scanned")
    app.click("New Space", window=MAIN_WINDOW)
    wait_for_window("New Space")
    app.click(f"{app_name}, Ready", window="New Space")
    wait_for_window("Make it yours")
    app.type_into("Space name", name, window="Make it yours")
    app.press_space(color_name, window="Make it yours")
    if badge:
        app.press_space(badge, window="Make it yours")
    app.set_checked("Show Space name in title bar", True, window="Make it yours")
    # Opening is the user's next step, not the build's.
    app.set_checked("Open it when it\u2019s ready", False, window="Make it yours")
    app.click("Create Space", window="Make it yours")
    wait_for_window("Ready", 60)
    # The registry is written in the background: the page may show a moment before.
    return wait_until(lambda: (s := space_named(journey, name)) and s.get("build") and s, 10,
                      f"the registry to hold a built Space {name!r}")


def open_from_ready_page(journey, space):
    journey.app.click(f"Open {space['source']['name']}{TAG_SEPARATOR}{space['name']}", window="Ready")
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
    app.find("Make Your First Space", "push button", window=MAIN_WINDOW)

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


def backup_delete_restore(journey):
    """Back up "Work" through its menu, delete it after its confirmation, restore the
    backup by opening the file: the Space is back with its data, and nothing outside
    Ombrivel's folders changed."""
    app = start_fresh(journey)
    app.click("Look Around First", window="Welcome to Ombrivel")
    space = make_space(journey, "Work", "Green")
    app.click("Done", window="Ready")
    wait_for_window_gone("Ready")
    # What the user did in the copy: a note in its own home folder.
    note = Path("Home/.local/share/jotter/notes.txt")
    (space_folder(journey, space) / note).parent.mkdir(parents=True)
    (space_folder(journey, space) / note).write_text("call the bank\n")
    backup = journey.world.home / "Work backup.ombrix"
    before = files_outside_ombrivel(journey)
    expect("opt/jotter/jotter" in before, "the look around the user's files missed the installed app")

    app.choose_from_menu(app.find(f"{WORK}, not running", role=None), "Back Up\u2026")
    panel = f"Back Up {WORK}"
    wait_for_window(panel)
    app.type_into("File name:", str(backup), window=panel)
    app.click("Save", window=panel)
    wait_until(lambda: zipfile.is_zipfile(backup), 20, "the backup file")
    # The backup is shown in the file manager, where the user can pick it up.
    wait_until(lambda: backup.name.replace(" ", "%20") in journey.shown_in_file_manager.read_text(), 10,
               "the file manager to show the backup")

    app.choose_from_menu(app.find(f"{WORK}, not running", role=None), "Delete Space\u2026")
    app.click("Delete", window=f"Delete \u201c{WORK}\u201d?")
    wait_until(lambda: space_named(journey, "Work") is None, 20, "the Space to leave the registry")
    wait_until(lambda: not space_folder(journey, space).exists(), 20, "the Space's folder to go")
    wait_until(lambda: not Path(space["build"]["bundlePath"]).exists(), 20, "the copy to go")

    # Opened as a file opens on a desktop: a second start hands it to the running one.
    opened = subprocess.Popen([str(journey.app_path), str(backup)], env=journey.world.environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app.click("Restore", window=f"Restore \u201c{backup.name}\u201d as a new Space?")
        expect(opened.wait(20) == 0, "the second start failed")
    finally:
        if opened.poll() is None:
            opened.kill()
    restored = wait_until(lambda: (s := space_named(journey, "Work")) and s.get("build") and s, 60,
                          "the restored Space to be built")
    expect(restored["colorHex"].upper() == GREEN, f"restored colour {restored['colorHex']}")
    expect((space_folder(journey, restored) / note).read_text() == "call the bank\n", "the note is lost")
    expect(Path(restored["build"]["bundlePath"]).is_dir(), "the restored Space has no copy")
    app.find(f"{WORK}, not running", role=None)

    after = files_outside_ombrivel(journey, backup)
    changed = sorted(set(before.items()) ^ set(after.items()))
    expect(not changed, f"files outside Ombrivel's folders changed: {changed}")


def active_window_title():
    return xdotool("getactivewindow", "getwindowname", check=False).stdout.rstrip("\n")


def bring_to_front_with_the_switcher(app, name):
    """The switcher's hot key, the Space's name typed, Return."""
    press("ctrl+alt+0")
    wait_for_window("Space Switcher")
    app.find(f"{APP_NAME} {name} ", "list item", contains=True, window="Space Switcher")
    type_text(name)
    press("Return")
    wait_until(lambda: active_window_title() == f"{APP_NAME}{TAG_SEPARATOR}{name}", 10,
               f"the switcher to bring {name} to the front")


def two_spaces(journey):
    """A second Space "Home" of the same app: both run side by side, each as itself;
    the switcher and the Spaces' own hot keys bring each to the front; the window
    lists both as running, and the tray's panel as open with their memory."""
    app = start_fresh(journey)
    app.click("Look Around First", window="Welcome to Ombrivel")
    work = make_space(journey, "Work", "Green")
    work_pids = open_from_ready_page(journey, work)
    home = make_space(journey, "Home", "Blue")
    home_pids = open_from_ready_page(journey, home)
    expect(home["folderName"] != work["folderName"], "the Spaces share a folder")
    homes = {environment_of(work_pids[0])["HOME"], environment_of(home_pids[0])["HOME"]}
    expect(homes == {str(space_folder(journey, space) / "Home") for space in (work, home)},
           f"the copies' homes are {homes}")
    expect(copy_processes(work) == work_pids, "opening Home touched Work's copy")

    for name, color in (("Work", GREEN), ("Home", BLUE)):
        window = wait_for_window(f"{APP_NAME}{TAG_SEPARATOR}{name}")
        wait_until(lambda: pixel(window, 10, 1) == color, 10, f"{name}'s strip")

    bring_to_front_with_the_switcher(app, "Work")
    bring_to_front_with_the_switcher(app, "Home")
    press("ctrl+alt+1")
    wait_until(lambda: active_window_title() == WORK, 10, "Work's hot key to bring it to the front")

    for name in (WORK, f"{APP_NAME}{TAG_SEPARATOR}Home"):
        app.find(f"{name}, running", role=None, window=MAIN_WINDOW)

    # The tray's panel lists both as open, each with the memory its copy uses.
    # Memory is sampled every few seconds; a copy just opened shows it at the next.
    panel = app.open_tray_panel()
    names = (WORK, f"{APP_NAME}{TAG_SEPARATOR}Home")
    wait_until(lambda: all(re.fullmatch(r"Open \u00b7 [0-9.]+ (KB|MB|GB)", app.buttons_in(panel).get(name) or "")
                           for name in names), 15, f"the panel to list {names} as open with their memory")
    press("Escape")


def mute(journey):
    """"Home" of an app that posts notifications, muted for an hour from the tray's
    panel: what the copy posts no longer reaches the desktop; unmuted, it does again."""
    journey.world.install_chatter()
    journey.start_notification_server()
    app = start_fresh(journey)
    app.click("Look Around First", window="Welcome to Ombrivel")
    space = make_space(journey, "Home", "Blue", app_name="Chatter")
    open_from_ready_page(journey, space)
    label = f"Chatter{TAG_SEPARATOR}Home"
    output = journey.world.support / "Logs" / f"{space['id'].replace('-', '')[:8].lower()}-output.log"

    def sent():
        return output.read_text().count("notified id=") if output.exists() else 0

    def received():
        # A line reads "<app>|ping<n>|<desktop entry>".
        return {int(line.rsplit("|ping", 1)[1].split("|")[0])
                for line in journey.notifications.read_text().splitlines() if "|ping" in line}

    wait_until(lambda: received(), 10, "the copy's notifications to reach the desktop")

    def on_panel(*path):
        row = app.find_in(app.open_tray_panel(), label, "push button")
        app.choose_from_menu(row, "Notifications", *path)

    on_panel("Mute For 1 Hour")
    muted_until = space_folder(journey, space) / "muted-until"
    wait_until(lambda: muted_until.exists() and muted_until.read_text().strip(), 10, "the mute file")
    # The copy reads the file every two seconds: three pings in a row posted and
    # dropped show the mute has taken hold.
    wait_until(lambda: any(all(n not in received() for n in range(first, first + 3))
                           for first in range(max(received(), default=0) + 1, sent() - 2)), 15,
               "three posted notifications in a row to be dropped")
    wait_until(lambda: space_named(journey, "Home")["mutedUntil"], 10, "the registry to hold the mute")

    on_panel("Unmute")
    wait_until(lambda: not muted_until.read_text().strip(), 10, "the mute file to be emptied")
    posted_before = sent()
    wait_until(lambda: max(received()) >= posted_before, 15, "notifications to reach the desktop again")


def set_focus(journey):
    """A Set of "Work" and "Home" with a hot key that mutes the other Spaces:
    focusing on it opens both and mutes "Client"; stopping the focus (a link)
    unmutes it again."""
    app = start_fresh(journey)
    app.click("Look Around First", window="Welcome to Ombrivel")
    spaces = {}
    for name, color in (("Work", "Green"), ("Home", "Blue"), ("Client", "Red")):
        spaces[name] = make_space(journey, name, color)
        app.click("Done", window="Ready")
        wait_for_window_gone("Ready")

    app.click("New Set\u2026", window=MAIN_WINDOW)
    app.find("Spaces in this Set", "heading")
    app.type_into("Set name", "Together")
    app.press_space(WORK)
    app.press_space(f"{APP_NAME}{TAG_SEPARATOR}Home")
    app.press_space("Mute them")
    app.click("No shortcut")
    app.find("Recording. Press the new shortcut.", "push button")
    press("ctrl+alt+9")
    app.find("Shortcut Ctrl Alt 9", "push button")
    app.click("Make Set")
    made = wait_until(lambda: registry(journey)["sets"], 10, "the Set to be saved")[0]
    expect(made["spaceIDs"] == [spaces["Work"]["id"], spaces["Home"]["id"]], f"the Set holds {made['spaceIDs']}")

    client_muted = space_folder(journey, spaces["Client"]) / "muted-until"
    press("ctrl+alt+9")
    for name in ("Work", "Home"):
        wait_until(lambda: copy_processes(spaces[name]), 20, f"focusing to open {name}")
    wait_until(lambda: client_muted.exists() and client_muted.read_text().strip(), 10, "Client to be muted")
    focus = wait_until(lambda: registry(journey).get("focus"), 10, "the focus to be saved")
    expect(focus["setID"] == made["id"] and focus["mutedIDs"] == [spaces["Client"]["id"]], f"focus {focus}")
    expect(not copy_processes(spaces["Client"]), "focusing opened Client")

    stopped = subprocess.run([str(journey.app_path), "ombrivel://unfocus"], env=journey.world.environment,
                             capture_output=True, timeout=30)
    expect(stopped.returncode == 0, f"the link failed: {stopped.stderr}")
    wait_until(lambda: not registry(journey).get("focus"), 10, "the focus to stop")
    wait_until(lambda: not client_muted.read_text().strip(), 10, "Client to be unmuted")
    wait_until(lambda: not space_named(journey, "Client").get("mutedUntil"), 10,
               "Client to be unmuted in the registry")


def enter_pin(app, pin):
    field = app.find("PIN", "password text")
    field.queryComponent().grabFocus()
    wait_until(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 10, "the PIN field to take the keys")
    type_text(pin)


def unlock_failures(journey, space):
    """Wrong PINs typed into Ombrivel's own sheet, as Ombrivel keeps count of them."""
    store = journey.world.home / ".config/com.quillfen.Ombrivel.unlock.plist"
    if not store.exists():
        return 0
    return plistlib.loads(store.read_bytes()).get(space["id"], {}).get("failures", 0)


def lock(journey):
    """A PIN set on "Work" from the Lock page; Lock All Now covers the running copy;
    typed keys don't reach it; the PIN uncovers it. Five wrong PINs in Ombrivel's own
    sheet make the next try wait, the right PIN included."""
    app = start_fresh(journey)
    app.click("Look Around First", window="Welcome to Ombrivel")
    space = make_space(journey, "Work", "Green")
    open_from_ready_page(journey, space)
    copy_window = wait_for_window(WORK)
    output = journey.world.support / "Logs" / f"{space['id'].replace('-', '')[:8].lower()}-output.log"
    wait_until(lambda: output.exists() and "window normal" in output.read_text(), 10, "the copy's window")

    app.open_page("App Lock")
    app.press_space(f"Lock {WORK}")
    app.press_space("PIN")
    app.click("Continue")
    enter_pin(app, "2468")
    app.click("Continue")
    app.find("Enter the PIN again", "label")
    # The second entry has the length of the first and goes by itself.
    enter_pin(app, "2468")
    lock_file = space_folder(journey, space) / "lock.json"
    wait_until(lambda: lock_file.exists() and json.loads(lock_file.read_text()).get("method") == "pin", 10,
               "the copy's lock file to ask for a PIN")

    # The copy takes up to a second to read a new lock file and ignores a lock
    # message until it has: the user clicks again when the first did nothing.
    def covered():
        app.click("Lock All Now")
        return wait_until(lambda: visible_windows(f"^{APP_NAME} is locked$"), 3, "the cover", quiet=True)

    wait_until(covered, 15, "Lock All Now to cover the copy")
    wait_until(lambda: pixel(copy_window, 240, 160) != WHITE, 10, "the cover over the copy's window")
    app.find("Locked", role=None, window=MAIN_WINDOW)

    xdotool("windowactivate", "--sync", copy_window)
    type_text("abc")
    type_text("2468")
    press("Return")
    wait_until(lambda: pixel(copy_window, 240, 160) == WHITE, 10, "the right PIN to uncover the copy")
    expect("key " not in output.read_text(), f"keys reached the locked copy: {output.read_text()}")
    type_text("x")
    wait_until(lambda: "key " in output.read_text(), 10, "keys to reach the open copy")

    # Turning the lock off asks for its PIN in Ombrivel's own sheet.
    app.press_space(f"Lock {WORK}")
    for attempt in range(1, 6):
        app.find(f"Enter the PIN for {WORK}", "label")
        enter_pin(app, "1357")
        wait_until(lambda: unlock_failures(journey, space) == attempt, 10, f"wrong PIN {attempt} to count")
    wait_until(lambda: not app.find_all(f"Enter the PIN for {WORK}", "label"), 10, "the sheet to give up")
    app.press_space(f"Lock {WORK}")
    app.find(f"Enter the PIN for {WORK}", "label")
    enter_pin(app, "2468")
    app.find("Too many tries. Try again in", "label", contains=True)
    expect(json.loads(lock_file.read_text()).get("enabled"), "the lock went off while it should wait")
    expect(unlock_failures(journey, space) == 5, "a try while waiting was counted")


def remove_everything(journey):
    """Remove everything: Ombrivel's folders, its copies and their desktop entries,
    the ombrix command and its files are gone, the running copy has quit; decoy
    folders and files beside them, named much like them, are untouched."""
    home = journey.world.home
    decoys = {
        home / ".local/share/Ombrivel Notes/notes.txt": "keep me\n",
        home / "Applications/Ombrivel-old/readme.txt": "keep me too\n",
        home / ".ombrix-backup/hosts.yml": "token: mine\n",
        home / ".local/bin/ombrix-helper": "#!/bin/sh\n",
        home / ".local/share/applications/org.example.Notes.desktop": "[Desktop Entry]\nName=Notes\n",
        home / ".local/share/icons/hicolor/48x48/apps/notes.png": "png",
    }
    for path, text in decoys.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    decoys_before = {str(path): path.stat().st_mtime_ns for path in decoys}

    app = start_fresh(journey)
    app.click("Look Around First", window="Welcome to Ombrivel")
    space = make_space(journey, "Work", "Green")
    pids = open_from_ready_page(journey, space)
    app.open_page("Terminal")
    app.click("Install", window=MAIN_WINDOW)
    command = home / ".local/bin/ombrix"
    wait_until(lambda: os.path.lexists(command), 10, "the ombrix command")
    entries = home / ".local/share/applications"
    copy_entries = lambda: sorted(entries.glob("com.quillfen.Ombrivel.space.*.desktop"))
    expect(copy_entries(), "the copy has no desktop entry")
    copies = Path(space["build"]["bundlePath"]).parent
    ombrivels = [journey.world.support, copies, home / ".ombrix", home / ".local/share/icons/ombrivel"]
    expect(all(path.exists() for path in ombrivels), f"not all of {ombrivels} were made")

    app.open_page("Storage")
    app.click("Remove Everything\u2026", window=MAIN_WINDOW)
    app.click("Remove Everything", window="Remove every Space?")
    app.click("OK", window="Everything\u2019s gone", timeout=30)

    wait_until(lambda: not any(os.path.exists(f"/proc/{pid}") for pid in pids), 10, "the copy to quit")
    left = [str(path) for path in ombrivels + [command] if os.path.lexists(path)]
    expect(not left, f"left behind: {left}")
    expect(not copy_entries(), f"copies' desktop entries left: {copy_entries()}")
    expect(not Path(space["build"]["bundlePath"]).exists(), "the copy is still there")
    for path, text in decoys.items():
        expect(path.read_text() == text and path.stat().st_mtime_ns == decoys_before[str(path)],
               f"the decoy {path} was touched")
    expect((journey.world.app_program).exists(), "the original app was touched")


def update_outdated(journey):
    """The installed app is updated: when the user comes back to Ombrivel the Space
    shows as outdated, the banner's Update All rebuilds it from the new program, and
    the copy's data survives."""
    app = start_fresh(journey)
    app.click("Look Around First", window="Welcome to Ombrivel")
    other = journey.start_other_app()
    space = make_space(journey, "Work", "Green")
    app.click("Done", window="Ready")
    wait_for_window_gone("Ready")
    # Kept from updating by itself, so the banner is what updates it.
    app.open_page("Updates")
    app.set_checked("Keep copies up to date", False, window=MAIN_WINDOW)
    app.open_page("All Spaces")
    note = space_folder(journey, space) / "Home/.local/share/jotter/notes.txt"
    note.parent.mkdir(parents=True)
    note.write_text("call the bank\n")

    journey.world.install_app(build=2)
    # Ombrivel looks at the original apps again when the user comes back to it.
    app.switch_away_and_back(other)
    app.find(f"{APP_NAME} was updated", "label", window=MAIN_WINDOW)
    expect(space_named(journey, "Work")["build"] == space["build"], "rebuilt before Update All")
    app.click("Update All", window=MAIN_WINDOW)
    rebuilt = wait_until(lambda: (s := space_named(journey, "Work"))["build"] != space["build"] and s, 30,
                         "the rebuild")
    expect(rebuilt["build"]["sourceStamp"] != space["build"]["sourceStamp"], "rebuilt from the old program")
    wait_until(lambda: not app.find_all(f"{APP_NAME} was updated", "label", window=MAIN_WINDOW), 10,
               "the banner to go")
    expect(note.read_text() == "call the bank\n", "the copy's data did not survive the update")

    app.choose_from_menu(app.find(f"{WORK}, not running", role=None), f"Open {WORK}")
    pids = wait_until(lambda: copy_processes(space), 20, "the rebuilt copy to run")
    expect(environment_of(pids[0]).get("HOME") == str(note.parents[3]), "the rebuilt copy lost its home")


JOURNEYS = {
    "first_space": first_space,
    "backup_delete_restore": backup_delete_restore,
    "lock": lock,
    "remove_everything": remove_everything,
    "update_outdated": update_outdated,
    "two_spaces": two_spaces,
    "mute": mute,
    "set_focus": set_focus,
}

if __name__ == "__main__":
    sys.exit(main(JOURNEYS))
