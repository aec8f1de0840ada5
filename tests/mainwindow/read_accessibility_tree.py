#!/usr/bin/python3
# Prints the accessibility tree under the frame named by the first argument, as a screen
# reader finds it on the accessibility bus: one line per node, tab-separated, UTF-8:
# depth, role, name, the names of the labels it is labelled by ("|" between them), and its
# states among checked, showing and focused.
# With "--focus-events READY DONE SECONDS" after the title it prints instead the objects
# that took the focus (role and name, tab-separated), in order, from the moment it has
# written READY until the file DONE exists and no event has come for SECONDS.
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
if len(sys.argv) > 5 and sys.argv[2] == "--focus-events":
    from gi.repository import GLib

    import os

    focused = []
    quiet_since = [time.time()]

    def on_focus(event):
        quiet_since[0] = time.time()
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

    # The test writes DONE once its trigger has returned; the events it caused may still be
    # on their way then, so the reader goes on until they have been quiet for a while.
    settle = float(sys.argv[5])
    give_up = time.time() + 50

    def stop_when_settled():
        now = time.time()
        done = os.path.exists(sys.argv[4])
        if (done and now - quiet_since[0] >= settle) or now > give_up:
            pyatspi.Registry.stop()
            return False
        if not done:
            quiet_since[0] = now
        return True

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.timeout_add(500, ready)
    GLib.timeout_add(100, stop_when_settled)
    pyatspi.Registry.start()
    sys.stdout.write("".join(line + "\n" for line in focused))
    sys.exit(0)

lines = []
walk(frame, 0, lines)
sys.stdout.write("\n".join(lines) + "\n")
