"""What the screen-reader scripts share: the demo on the accessibility bus and the nodes in it."""
import time

import pyatspi

APP = "MemoryTableDemo"


def find(node, pred, depth=0):
    if node is None or depth > 40:
        return None
    if pred(node):
        return node
    for i in range(node.childCount):
        hit = find(node.getChildAtIndex(i), pred, depth + 1)
        if hit is not None:
            return hit
    return None


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == APP:
                return a
        time.sleep(0.2)
    return None
