#!/usr/bin/python3
# A screen reader's long-lived view of the programs of a desktop on the accessibility bus:
# one client for the whole test, which listens to the events a screen reader listens to and
# keeps what it has read, as a reader does between them. The arguments are the program's
# process id and a folder through which the test asks: it writes "<n>.cmd", and the answer
# comes as "<n>.out", UTF-8, tab-separated, one line per item. "ready" appears in the folder
# once the client listens.
#   watch<TAB>pid  follows another program as well, started since (the answer is "watching")
#   events   the events since the last ask, oldest first: "focus" or "activate", then the
#            object's role and name
#   windows  one line per top-level window of the programs followed: role, name, "active"
#            when it is the active one
#   focus    the focused object of the active window: role, name, and for a table its
#            selected row's first cell
#   names    the role and name of every object under the active window, depth first
#   answer<TAB>title<TAB>text<TAB>key  arms the client: when a box of that title is next
#            activated, it types the text (when not empty) and presses the key (Return when
#            not given), as a user does, and logs "box", the box's role and name; the
#            answer is "armed"
import os
import subprocess
import sys

import pyatspi
from gi.repository import GLib

# What a screen reader finds focused, read as the one-time reads of read_screen.py do.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_screen import application, clean, focused, selected_cells  # noqa: E402

pids = {int(sys.argv[1])}
folder = sys.argv[2]
log = []
asked = [0]
armed = []


def described(node):
    try:
        return node.getRoleName() + "\t" + clean(node.name)
    except Exception:
        return None  # gone before it could be asked


def ours(event):
    try:
        return event.source is not None and event.source.get_process_id() in pids
    except Exception:
        return False


def on_focus(event):
    if event.detail1 == 1 and ours(event):
        text = described(event.source)
        if text is not None:
            log.append("focus\t" + text)


def on_activate(event):
    if ours(event):
        text = described(event.source)
        if text is None:
            return
        log.append("activate\t" + text)
        role, name = text.split("\t", 1)
        if armed and role != "frame" and name == armed[0][0]:
            title, typed, key = armed.pop(0)
            log.append("box\t" + text)
            GLib.idle_add(lambda: answer_box(typed, key))


def answer_box(typed, key):
    if typed:
        subprocess.run(["xdotool", "type", "--delay", "20", typed], check=False)
    subprocess.run(["xdotool", "key", "--clearmodifiers", key or "Return"], check=False)
    return False


def ignore(event):
    pass


def windows():
    found = []
    for pid in sorted(pids):
        app = application(pid)
        if app is not None:
            found += [app.getChildAtIndex(i) for i in range(app.childCount)]
    return [w for w in found if w is not None]


def active_window():
    for w in windows():
        if w.getState().contains(pyatspi.STATE_ACTIVE):
            return w
    return None


def names(node, lines, depth=0):
    if depth > 14:
        return
    lines.append(node.getRoleName() + "\t" + clean(node.name))
    # A table's cells and a combo box's list are not what this reads.
    if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_COMBO_BOX):
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            names(child, lines, depth + 1)


def answer(command):
    if command == "events":
        lines = list(log)
        del log[:]
        return lines
    if command == "windows":
        return [w.getRoleName() + "\t" + clean(w.name) + "\t" +
                ("active" if w.getState().contains(pyatspi.STATE_ACTIVE) else "")
                for w in windows()]
    if command == "focus":
        w = active_window()
        node = focused(w) if w is not None else None
        if node is None:
            return []
        cells = selected_cells(node) if node.getRole() == pyatspi.ROLE_TABLE else []
        cell = cells[0] if cells else ""
        return [node.getRoleName() + "\t" + clean(node.name) + "\t" + cell]
    if command.startswith("watch\t"):
        pids.add(int(command.split("\t")[1]))
        return ["watching"]
    if command.startswith("answer\t"):
        fields = command.split("\t")
        fields += [""] * (4 - len(fields))
        armed.append((fields[1], fields[2], fields[3]))
        return ["armed"]
    if command == "names":
        w = active_window()
        lines = []
        if w is not None:
            names(w, lines)
        return lines
    return ["unknown command " + command]


def poll():
    path = os.path.join(folder, "%d.cmd" % (asked[0] + 1))
    if os.path.exists(path):
        asked[0] += 1
        with open(path, encoding="utf-8") as f:
            command = f.read().rstrip("\n")
        if command == "quit":
            pyatspi.Registry.stop()
            return False
        try:
            lines = answer(command)
        except Exception as e:
            # An object went while it was read: the test asks again.
            lines = ["error\t" + clean(str(e))]
        out = os.path.join(folder, "%d.out" % asked[0])
        with open(out + ".part", "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in lines))
        os.rename(out + ".part", out)
    return True


def ready():
    with open(os.path.join(folder, "ready"), "w") as f:
        f.write("ready\n")
    return False


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_activate, "window:activate")
# A screen reader keeps the names it has read and follows their changes.
pyatspi.Registry.registerEventListener(ignore, "object:property-change:accessible-name")
GLib.timeout_add(50, poll)
GLib.timeout_add(300, ready)
pyatspi.Registry.start()
