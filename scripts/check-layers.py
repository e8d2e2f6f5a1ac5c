#!/usr/bin/env python3
"""Fails when a tracked source includes a file of a layer above its own, or when an
area of the interface includes a file of an area it may not use (docs/architecture.md),
naming each such include."""
import re
import subprocess
import sys
from pathlib import Path

# From the ground up; folders of one rank do not include each other.
LAYERS = [["platform"], ["model"], ["builder", "shim"], ["data"], ["services"], ["state"], ["ui"], ["shell"]]
# The areas of ui/, from the ground up in the same way.
UI_AREAS = [
    ["navigation"],
    ["foundation"],
    ["models"],
    ["actions"],
    ["inspector", "lock", "menubar", "newspace", "pages", "sets", "settings", "sidebar", "spaces", "switcher"],
    ["main"],
]
# Crossings between feature areas still waiting to be taken apart: the file, and the
# area whose files it may include for now. Take a line out once its crossing is gone.
KNOWN_CROSSINGS = {
    "ui/inspector/DataSection.cpp": ("pages",),
    "ui/inspector/InspectorContainer.h": ("spaces",),
    "ui/inspector/InspectorRules.cpp": ("newspace",),
    "ui/inspector/LockSection.cpp": ("lock",),
    "ui/inspector/LockSectionModel.cpp": ("lock",),
    "ui/inspector/NotificationsSection.cpp": ("pages",),
    "ui/inspector/SetsSection.cpp": ("sets", "spaces"),
    "ui/inspector/ShortcutSection.cpp": ("pages",),
    "ui/inspector/SpaceInspector.cpp": ("spaces",),
    "ui/inspector/SpaceInspector.h": ("spaces",),
    "ui/pages/DesktopShortcuts.cpp": ("sets",),
    "ui/pages/ShortcutsPage.cpp": ("switcher",),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def ranks(groups):
    return {name: rank for rank, names in enumerate(groups) for name in names}


LAYER_RANK = ranks(LAYERS)
AREA_RANK = ranks(UI_AREAS)


def may_include(source, target, ranking):
    """Whether a folder `source` may include from folder `target` of the same ranking."""
    if source == target:
        return True
    if source not in ranking or target not in ranking:
        return False
    return ranking[target] < ranking[source]


def problems(root):
    listed = subprocess.run(["git", "ls-files", "-z", "--", "*.cpp", "*.h"], cwd=root, check=True,
                            capture_output=True, text=True).stdout
    for name in filter(None, listed.split("\0")):
        parts = Path(name).parts
        if parts[0] not in LAYER_RANK:
            continue
        text = (root / name).read_text(encoding="utf-8", errors="replace")
        for included in INCLUDE.findall(text):
            target = Path(included).parts
            if len(target) < 2 or target[0] not in LAYER_RANK:
                continue  # a file beside it, or not one of ours
            if not may_include(parts[0], target[0], LAYER_RANK):
                yield f"{name}: {parts[0]}/ includes {included}, which is not below it"
            elif parts[0] == target[0] == "ui" and len(parts) > 2 and len(target) > 2:
                if not may_include(parts[1], target[1], AREA_RANK) and \
                        target[1] not in KNOWN_CROSSINGS.get(name, ()):
                    yield f"{name}: ui/{parts[1]} includes {included}, of an area it may not use"


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    found = list(problems(root))
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
