#!/usr/bin/env python3
"""Reads the running demo's customer grid through the desktop's accessibility bus, as a screen
reader does, and drives the navigator through the buttons' actions.

    read_grid_atspi.py [--check RECORDS]

Prints what it reads. With --check it also compares with what a person sees in a demo whose table
holds RECORDS customers and exits 1 on a difference (0 when everything reads as expected, 77 when
the demo cannot be found on the bus).
"""
import subprocess
import sys
import time

import pyatspi

from demo_on_bus import app, find

def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def wait_for(read, want, seconds=20):
    """Reads until it gives want (the program answers a pressed button in its own time)."""
    got = read()
    end = time.time() + seconds
    while got != want and time.time() < end:
        time.sleep(0.2)
        got = read()
    return got


def press(root, name):
    button = find(root, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name)
    if button is None:
        raise SystemExit("no button %r" % name)
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            break
    else:
        action.doAction(0)


def read_table(grid):
    table = grid.queryTable()
    rows = list(table.getSelectedRows())
    out = {"name": grid.name, "rows": table.nRows, "columns": table.nColumns, "selected": rows}
    if rows:
        cells = [table.getAccessibleAt(rows[0], c) for c in range(table.nColumns)]
        out["row"] = [(c.name, c.queryText().getText(0, -1)) for c in cells[:3]]
        out["description"] = table.getRowDescription(rows[0])
        out["selected state"] = all(c.getState().contains(pyatspi.STATE_SELECTED) for c in cells)
        # Where a reader that follows the table's own index is told the cell stands.
        index = cells[0].getIndexInParent()
        out["row at index"] = table.getRowAtIndex(index)
    kids = [grid.getChildAtIndex(i) for i in range(grid.childCount)]
    cells = [k for k in kids if k.getRole() == pyatspi.ROLE_TABLE_CELL]
    out["cells"] = len(cells)
    out["showing"] = sum(1 for k in cells if showing(k))
    out["headers"] = [k.name for k in kids if k.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER][:5]
    return out


def main():
    check = None
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        check = int(sys.argv[2])
    root = app()
    if root is None:
        print("the demo is not on the accessibility bus")
        return 77
    grid = find(root, lambda n: n.getRole() == pyatspi.ROLE_TABLE)
    if grid is None:
        print("no table")
        return 1
    failures = []

    def expect(what, got, want):
        if check is not None and got != want:
            failures.append("%s: got %r, want %r" % (what, got, want))

    def selected():
        return list(grid.queryTable().getSelectedRows())

    press(root, "Add Datas")
    if check is not None:
        wait_for(lambda: grid.queryTable().nRows, check)
    else:
        time.sleep(2)
    press(root, "First")
    wait_for(selected, [0])
    first = read_table(grid)
    print("after First:", first)
    expect("name", first["name"], "customer")
    expect("rows", first["rows"], check)
    expect("columns", first["columns"], 13)
    expect("selected after First", first["selected"], [0])
    expect("description", first.get("description"), "record 1 of %s" % format(check or 0, ","))
    expect("headers", first["headers"][:2], ["客戶編號", "公司名稱"])
    expect("selected state", first.get("selected state"), True)
    expect("row at index", first.get("row at index"), 0)
    press(root, "Next")
    wait_for(selected, [1])
    after_next = read_table(grid)
    print("after Next:", after_next)
    expect("selected after Next", after_next["selected"], [1])
    press(root, "Last")
    wait_for(selected, [(check or 0) - 1])
    last = read_table(grid)
    print("after Last:", last)
    expect("selected after Last", last["selected"], [(check or 0) - 1])
    expect("showing", last["showing"] < last["cells"], True)

    # A click on the company title orders the view by it: its header says so, the others do not.
    def header(name):
        kids = [grid.getChildAtIndex(i) for i in range(grid.childCount)]
        return next((k for k in kids if k.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER and k.name == name), None)

    company = header("公司名稱")
    expect("company header before a click", company.description if company else None, "")
    if company is not None:
        box = company.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "1"], check=False)
        got = wait_for(lambda: header("公司名稱").description, "sorted ascending")
        print("company header after a click:", repr(got))
        expect("company header after a click", got, "sorted ascending")
        expect("key header after the click", header("客戶編號").description, "")

    # The horizontal bar moved to its end, as a reader's value change does.
    bars = []
    find(grid, lambda n: n.getRole() == pyatspi.ROLE_SCROLL_BAR and bars.append(n) and False)
    for bar in bars:
        extents = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if showing(bar) and extents.width > extents.height:
            value = bar.queryValue()
            value.currentValue = value.maximumValue
    first_header = grid.getChildAtIndex(0)
    wait_for(lambda: showing(first_header), False)
    scrolled = read_table(grid)
    print("after scrolling right:", {k: scrolled[k] for k in ("cells", "showing")})
    kids = [grid.getChildAtIndex(i) for i in range(grid.childCount)]
    headers = [k for k in kids if k.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]
    print("headers showing after the scroll:", [h.name for h in headers if showing(h)])
    expect("first header hidden after the scroll", showing(headers[0]) if headers else None, False)
    expect("last header showing after the scroll", showing(headers[-1]) if headers else None, True)

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
