#!/usr/bin/python3
# Prints the accessibility tree under the frame named by the first argument, as a screen
# reader finds it on the accessibility bus: one line per node, tab-separated, UTF-8:
# depth, role, name, the names of the labels it is labelled by ("|" between them), and its
# states among checked and showing.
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
                                      (pyatspi.STATE_SHOWING, "showing")) if state.contains(flag)]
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
lines = []
walk(frame, 0, lines)
sys.stdout.write("\n".join(lines) + "\n")
