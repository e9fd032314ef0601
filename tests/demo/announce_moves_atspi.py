#!/usr/bin/env python3
"""Listens to the running demo on the desktop's accessibility bus while a clerk moves through the
customers, and tells what a screen reader hears of each move: the focus changes, the table's
selection and active-descendant changes, and how many events the move sent in all.

    announce_moves_atspi.py <OtherClerk> [--check RECORDS]

The moves are made as a person makes them: navigator buttons clicked, keys typed into the grid,
the wheel turned over it and a cell clicked (xdotool on the demo's display), and another program's
insert taken in. Prints each move's events. With --check it also checks each move against what a
reader needs and exits 1 on a difference (0 when every move reads right, 77 when the demo or
xdotool cannot be used).
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from demo_on_bus import app, find

# A move is over when its events have stopped for QUIET seconds (and, where the row it lands on is
# known, that row is selected), or after MOST seconds whatever came.
QUIET = 0.8
MOST = 20


def centre(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def click(node):
    x, y = centre(node)
    xdotool("mousemove", x, y, "click", 1)


def cell_text(cell):
    try:
        return cell.queryText().getText(0, -1)
    except NotImplementedError:
        return cell.name


class Listener:
    """Keeps the events of the demo that a screen reader acts on, and counts all of them."""

    def __init__(self, root):
        self.root = root
        self.events = []
        self.count = 0
        self.kinds = {}
        self.last = time.time()

    def __call__(self, event):
        try:
            source = event.source
            if source is None or source.getApplication() != self.root:
                return
        except Exception:
            return
        self.count += 1
        self.last = time.time()
        kind = event.type
        self.kinds[kind] = self.kinds.get(kind, 0) + 1
        if kind.startswith("object:state-changed:focused") and event.detail1 == 1:
            self.events.append(("focus", describe(source)))
        elif kind.startswith("object:selection-changed"):
            self.events.append(("selection-changed", source.getRole()))
        elif kind.startswith("object:active-descendant-changed"):
            child = event.any_data
            self.events.append(("active-descendant", describe(child) if child is not None else None))

    def take(self):
        events, count = self.events, self.count
        self.events, self.count = [], 0
        if os.environ.get("QF_LISTEN_KINDS"):
            print("   kinds:", sorted(self.kinds.items(), key=lambda kv: -kv[1]))
        self.kinds = {}
        return events, count


def describe(node):
    """A cell as a reader speaks it: its column, its text and its row's description."""
    try:
        role = node.getRole()
    except Exception:
        return "(gone)"
    if role == pyatspi.ROLE_TABLE_CELL:
        return "cell %s=%s (%s)" % (node.name, cell_text(node), node.description)
    return "%s %s" % (node.getRoleName(), node.name)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    other_clerk = sys.argv[1]
    check = int(sys.argv[3]) if len(sys.argv) == 4 and sys.argv[2] == "--check" else None
    if subprocess.run(["which", "xdotool"], capture_output=True).returncode != 0:
        print("skipped: xdotool is missing")
        return 77
    root = app()
    if root is None:
        print("the demo is not on the accessibility bus")
        return 77
    grid = find(root, lambda n: n.getRole() == pyatspi.ROLE_TABLE)
    buttons = {}
    find(root, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and buttons.setdefault(n.name, n) and False)
    table = grid.queryTable()

    def press(name):
        return lambda: click(buttons[name])

    def selected_row():
        rows = list(table.getSelectedRows())
        return rows[0] if len(rows) == 1 else None

    def current_cell_in(column):
        row = selected_row()
        return table.getAccessibleAt(row, column) if row is not None else None

    def key(name):
        return lambda: xdotool("key", name)

    def wheel_down():
        x, y = centre(current_cell_in(1))
        xdotool("mousemove", x, y, "click", 5)

    def click_row_below(rows):
        def act():
            click(table.getAccessibleAt(selected_row() + rows, 2))
        return act

    def other_program_inserts():
        subprocess.run([other_clerk, "customer.SFD", "post", "1", "Another Program Inc"], check=True)

    # (what the clerk does, what may take the focus (a button clicked, the current cell, nothing:
    # the clerk did nothing), the row it lands on when that is known)
    n = check or 0
    moves = [
        ("navigator First", press("First"), "button", 0),
        ("navigator Last", press("Last"), "button", n - 1),
        ("navigator First", press("First"), "button", 0),
        ("navigator Next", press("Next"), "button", 1),
        ("a click on a cell", lambda: click(table.getAccessibleAt(4, 1)), "cell", 4),
        ("Down", key("Down"), "cell", 5),
        ("Page Down", key("Next"), "cell", None),
        ("a wheel notch", wheel_down, "cell", None),
        ("a click two rows down", click_row_below(2), "cell", None),
    ]
    # The program takes another program's change in at its next look at the table, while no editor
    # of the grid is open: with the keyboard on the navigator. The new customer comes first, so the
    # current one moves a row down.
    moves.insert(4, ("another program's insert", other_program_inserts, None, 2))
    listener = Listener(root)
    failures = []
    results = []

    def step(index, before, began):
        try:
            return run_step(index, before, began)
        except Exception as error:  # a failed move ends the run instead of hanging the loop
            failures.append("%s: %r" % (moves[min(index, len(moves) - 1)][0], error))
            pyatspi.Registry.stop()
            return False

    def over(index, began):
        now = time.time()
        if now - began >= MOST:
            return True
        lands = moves[index - 1][3]
        return now - listener.last >= QUIET and (lands is None or selected_row() == lands)

    def run_step(index, before, began):
        if index > 0:
            if not over(index, began):
                return True  # asked again shortly
            name, _, focus, lands = moves[index - 1]
            events, count = listener.take()
            row = selected_row()
            results.append((name, events, count))
            print("%s: %d events, row %s" % (name, count, row))
            for e in events:
                print("   ", e)
            if check is not None:
                check_move(name, events, focus, lands, before, row, failures)
        if index == len(moves):
            pyatspi.Registry.stop()
            return False
        listener.take()
        row_before = selected_row()
        moves[index][1]()
        listener.last = time.time()  # quiet is counted from the move on
        GLib.timeout_add(100, step, index + 1, row_before, time.time())
        return False

    # The table holds the sample customers, added by the demo's own button unless they are there.
    if table.nRows < n:
        click(buttons["Add Datas"])
    end = time.time() + 30
    while table.nRows < n and time.time() < end:
        time.sleep(0.2)
    pyatspi.Registry.registerEventListener(listener, "object", "focus")
    GLib.timeout_add(100, step, 0, None, time.time())
    pyatspi.Registry.start()

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


def check_move(name, events, focus_on, lands, before, row, failures):
    """One move as a reader needs it: the table's selection changes and its current cell becomes the
    active descendant whenever the current record's row changed; the focus goes once to the current
    cell when the clerk moved in the grid, stays off the table's cells when the clerk pressed a
    button, and does not move when the clerk did nothing."""

    def fail(what):
        failures.append("%s: %s" % (name, what))

    if lands is not None and row != lands:
        fail("the selected row is %s, not %s" % (row, lands))
    focus = [e[1] for e in events if e[0] == "focus"]
    selections = [e for e in events if e[0] == "selection-changed"]
    descendants = [e[1] for e in events if e[0] == "active-descendant"]
    want = "(record %s of" % format((row if row is not None else -2) + 1, ",")
    if row != before:
        if len(selections) != 1:
            fail("%d selection changes on the table, not one" % len(selections))
        if len(descendants) != 1 or want not in (descendants[0] or ""):
            fail("the active descendant is %r, not a cell of %r" % (descendants, want))
    if focus_on == "cell":
        if len(focus) != 1 or not focus[0].startswith("cell "):
            fail("%d focus changes (%r), not one to the current cell" % (len(focus), focus))
        elif want not in focus[0]:
            fail("the focus went to %r, not to a cell of %r" % (focus[0], want))
    elif focus_on == "button":
        if any(not f.startswith("push button ") for f in focus):
            fail("the focus went to %r while the clerk was on the buttons" % focus)
    elif focus:
        fail("the focus moved (%r) though the clerk did nothing" % focus)


if __name__ == "__main__":
    sys.exit(main())
