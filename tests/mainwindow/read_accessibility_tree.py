#!/usr/bin/python3
# Prints the accessibility tree under the frame named by the first argument, as a screen
# reader finds it on the accessibility bus: one line per node, tab-separated, UTF-8:
# depth, role, name, the names of the labels it is labelled by ("|" between them), and its
# states among checked, showing and focused.
# With "--focus-events READY SECONDS" after the title it prints instead the objects that
# took the focus (role and name, tab-separated), in order, during SECONDS after it has
# written READY.
import sys
import time

import pyatspi


def find_frame(title, seconds):
    end = time.time() + seconds
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None:
                continue
            for j in range(app.childCount):
                frame = app.getChildAtIndex(j)
                if frame is not None and frame.name == title:
                    return frame
        time.sleep(0.2)
    return None


def walk(node, depth, lines):
    labels = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            labels += [relation.getTarget(k).name for k in range(relation.getNTargets())]
    state = node.getState()
    states = [name for flag, name in ((pyatspi.STATE_CHECKED, "checked"),
                                      (pyatspi.STATE_SHOWING, "showing"),
                                      (pyatspi.STATE_FOCUSED, "focused")) if state.contains(flag)]
    lines.append("\t".join([str(depth), node.getRoleName(), node.name, "|".join(labels),
                            ",".join(states)]))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, lines)


frame = find_frame(sys.argv[1], 30)
if frame is None:
    sys.stderr.write("no frame named %s on the accessibility bus\n" % sys.argv[1])
    sys.exit(1)
if len(sys.argv) > 4 and sys.argv[2] == "--focus-events":
    from gi.repository import GLib

    focused = []

    def on_focus(event):
        if event.detail1 != 1 or event.source is None:
            return
        try:
            focused.append("\t".join([event.source.getRoleName(), event.source.name]))
        except GLib.GError:
            pass  # an object that went before it could be asked, such as a closed window's

    def ready():
        with open(sys.argv[3], "w") as out:
            out.write("ready\n")
        return False

    def stop():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.timeout_add(500, ready)
    GLib.timeout_add(500 + int(float(sys.argv[4]) * 1000), stop)
    pyatspi.Registry.start()
    sys.stdout.write("".join(line + "\n" for line in focused))
    sys.exit(0)

lines = []
walk(frame, 0, lines)
sys.stdout.write("\n".join(lines) + "\n")
