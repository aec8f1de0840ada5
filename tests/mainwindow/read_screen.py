#!/usr/bin/python3
# What a screen reader finds of one program on the accessibility bus, printed once, UTF-8,
# tab-separated. The first argument is the program's process id.
#   windows  one line per top-level window: role, name, its text (the names of its labels
#            and of its static texts, "|" between them), "active" when it is the active one
#   focus    the object that has the focus: role, name, and for a table its selected row's
#            cells ("|" between them)
#   watch TITLE READY  listens from the moment it has written the file READY until a window
#            of that name other than the main frame is the active one, then prints it as
#            "windows" does and ends (at the latest after a minute): a box that closes by
#            itself is taken as it comes
# Nothing is printed while the program is not on the bus yet, nor when an object went away
# while it was read.
import sys

import pyatspi


def clean(text):
    # A line per object: the line breaks of a box's text become spaces.
    return " ".join((text or "").replace("\t", " ").splitlines())


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def texts(node, found, depth=0):
    if depth > 12:
        return
    try:
        role = node.getRole()
        if role in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC) and node.name:
            found.append(clean(node.name))
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                texts(child, found, depth + 1)
    except Exception:
        pass


def focused(node, depth=0):
    if depth > 12:
        return None
    try:
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
        # A closed combo box's list keeps the focused state of the item last chosen in it.
        if node.getRole() == pyatspi.ROLE_COMBO_BOX:
            return None
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                hit = focused(child, depth + 1)
                if hit is not None:
                    return hit
    except Exception:
        pass
    return None


def selected_cells(table):
    cells = []
    try:
        t = table.queryTable()
        rows = t.getSelectedRows()
        if rows:
            for column in range(t.nColumns):
                cell = t.getAccessibleAt(rows[0], column)
                cells.append(clean(cell.name) if cell is not None else "")
    except Exception:
        pass
    return cells


def window_line(w):
    found = []
    texts(w, found)
    active = "active" if w.getState().contains(pyatspi.STATE_ACTIVE) else ""
    return "\t".join([w.getRoleName(), clean(w.name), "|".join(found), active])


def watch(pid, title, ready):
    from gi.repository import GLib

    lines = []

    def look():
        app = application(pid)
        for i in range(app.childCount if app is not None else 0):
            w = app.getChildAtIndex(i)
            if (w is not None and w.getRoleName() != "frame" and clean(w.name) == title
                    and w.getState().contains(pyatspi.STATE_ACTIVE)):
                lines.append(window_line(w))
                pyatspi.Registry.stop()
                return

    def safely(*_):
        if not lines:
            try:
                look()
            except Exception:
                pass  # a window that went while it was read
        return not lines

    def stop():
        pyatspi.Registry.stop()
        return False

    # The activation is the event; a look now and then covers one the bridge does not send.
    pyatspi.Registry.registerEventListener(safely, "window:activate",
                                           "object:state-changed:active")
    GLib.timeout_add(50, safely)
    GLib.timeout_add(60000, stop)
    with open(ready, "w") as out:
        out.write("ready\n")
    pyatspi.Registry.start()
    sys.stdout.write("".join(line + "\n" for line in lines))


def main():
    pid = int(sys.argv[1])
    if sys.argv[2] == "watch":
        watch(pid, sys.argv[3], sys.argv[4])
        return
    app = application(pid)
    if app is None:
        return
    lines = []
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    windows = [w for w in windows if w is not None]
    if sys.argv[2] == "windows":
        for w in windows:
            lines.append(window_line(w))
    elif sys.argv[2] == "focus":
        for w in windows:
            if not w.getState().contains(pyatspi.STATE_ACTIVE):
                continue
            node = focused(w)
            if node is not None:
                cells = selected_cells(node) if node.getRole() == pyatspi.ROLE_TABLE else []
                lines.append("\t".join([node.getRoleName(), clean(node.name), "|".join(cells)]))
                break
    sys.stdout.write("".join(line + "\n" for line in lines))


# The program's objects come and go while they are read: a read that met one that went
# prints nothing, and the caller asks again.
if __name__ == "__main__":
    try:
        main()
    except Exception:
        pass
