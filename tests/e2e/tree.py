"""Finding and working the program's controls through the accessibility tree (AT-SPI).

Every wait polls with a time limit; a wait that runs out raises Failure with
what was expected and what was seen instead.
"""

import re
import time

import pyatspi

# The roles of the controls a person works with: each needs a name.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU,
}
# Containers of items (rows, cells, entries): their items are data, not controls.
ITEM_CONTAINERS = {pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
                   pyatspi.ROLE_COMBO_BOX}
WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_WINDOW,
                pyatspi.ROLE_FILE_CHOOSER}

POLL = 0.05


class Failure(Exception):
    def __init__(self, expected, seen):
        super().__init__(f"expected: {expected}\n  seen:     {seen}")
        self.expected = expected
        self.seen = seen


def wait_for(expected, probe, timeout=15.0, seen=None):
    """Polls `probe` until it returns something true; returns that. `seen`
    describes the current state for the failure message."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception as e:  # a control that went away while being read
            value = None
            last_error = e
        else:
            last_error = None
        if value:
            return value
        if time.monotonic() >= deadline:
            what = seen() if seen else (f"error: {last_error}" if last_error else "nothing")
            raise Failure(expected, what)
        time.sleep(POLL)


def name(acc):
    try:
        return acc.name or ""
    except Exception:
        return ""


def labels(acc):
    """The names of the labels that label `acc` (its labelled-by relation)."""
    try:
        relations = acc.getRelationSet()
    except Exception:
        return []
    found = []
    for r in relations:
        if r.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            found += [name(r.getTarget(i)) for i in range(r.getNTargets())]
    return [n for n in found if n]


def control_name(acc):
    """What a screen reader calls the control. On Linux a combo box gives its
    current item as its name; its label says what it is."""
    if role(acc) == pyatspi.ROLE_COMBO_BOX:
        return " ".join(labels(acc))
    return name(acc)


def same_name(control_name_, wanted):
    """A caption's accelerator mark, "(X)" at its end, is no part of what a control is called."""
    return control_name_ == wanted or re.sub(r"\([A-Z]\)$", "", control_name_) == wanted


def role(acc):
    try:
        return acc.getRole()
    except Exception:
        return pyatspi.ROLE_INVALID


def role_name(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return "?"


def states(acc):
    try:
        return acc.getState()
    except Exception:
        return None


def has_state(acc, state):
    s = states(acc)
    return bool(s) and s.contains(state)


def showing(acc):
    return has_state(acc, pyatspi.STATE_SHOWING)


def children(acc):
    try:
        count = acc.childCount
    except Exception:
        return []
    result = []
    for i in range(count):
        try:
            c = acc.getChildAtIndex(i)
        except Exception:
            c = None
        if c is not None:
            result.append(c)
    return result


def descendants(acc, into_items=False):
    """Every node under `acc`, depth first; items of lists and tables only with `into_items`."""
    for c in children(acc):
        yield c
        if into_items or role(c) not in ITEM_CONTAINERS:
            yield from descendants(c, into_items)


def windows(app):
    """The program's top-level windows on screen, most recent last."""
    return [w for w in children(app) if showing(w)]


def describe_windows(app):
    return "; ".join(f"{role_name(w)} '{name(w)}'" for w in windows(app)) or "no window"


def find(root, role_, name_=None, showing_only=True):
    for acc in descendants(root):
        if role(acc) == role_ and (name_ is None or same_name(control_name(acc), name_)) and (
                not showing_only or showing(acc)):
            return acc
    return None


def describe_controls(root, role_):
    names = [f"'{control_name(a)}'" for a in descendants(root) if role(a) == role_ and showing(a)]
    return f"{role_label(role_)}s: " + (", ".join(names) or "none")


def control(root, role_, name_, timeout=10.0):
    """The showing control of that role and name under `root`."""
    return wait_for(f"a {role_label(role_)} named '{name_}' in '{name(root)}'",
                    lambda: find(root, role_, name_), timeout,
                    seen=lambda: describe_controls(root, role_))


def described(root, role_, description, timeout=10.0):
    """The showing control of that role whose description is `description`: a
    label showing a value (a count) is named by the value and described by what it counts."""

    def probe():
        for acc in descendants(root):
            try:
                if role(acc) == role_ and acc.description == description and showing(acc):
                    return acc
            except Exception:
                continue
        return None

    return wait_for(f"a {role_label(role_)} described as '{description}' in '{name(root)}'", probe, timeout,
                    seen=lambda: describe_controls(root, role_))


def role_label(role_):
    return str(role_).replace("ROLE_", "").lower().replace("_", " ")


def window(app, title, timeout=15.0, roles=WINDOW_ROLES):
    """The showing top-level window whose title is `title`."""
    return wait_for(f"a window titled '{title}'",
                    lambda: next((w for w in windows(app) if name(w) == title and role(w) in roles), None),
                    timeout, seen=lambda: describe_windows(app))


def window_gone(app, win, timeout=15.0):
    title = name(win)
    wait_for(f"the window '{title}' closed", lambda: not showing(win), timeout, seen=lambda: describe_windows(app))


def text(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def set_text(acc, value):
    if not acc.queryEditableText().setTextContents(value):
        raise Failure(f"'{name(acc)}' takes the text '{value}'", "the text was refused")


def press(acc):
    """Presses a button through its action, as a screen reader does."""
    if not has_state(acc, pyatspi.STATE_ENABLED):
        raise Failure(f"the button '{name(acc)}' enabled", "it is disabled")
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click", "activate"):
            action.doAction(i)
            return
    raise Failure(f"'{name(acc)}' has a press action",
                  ", ".join(action.getName(i) for i in range(action.nActions)) or "no action")


def set_checked(acc, on=True, timeout=5.0):
    """Checks (or clears) a check box through its action, as a screen reader does."""
    if has_state(acc, pyatspi.STATE_CHECKED) == on:
        return
    if not has_state(acc, pyatspi.STATE_ENABLED):
        raise Failure(f"the check box '{name(acc)}' enabled", "it is disabled")
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = next((i for i, n in enumerate(names) if n.lower() in ("toggle", "press", "click")), None)
    if index is None:
        raise Failure(f"'{name(acc)}' has a toggle action", ", ".join(names) or "no action")
    action.doAction(index)
    wait_for(f"'{name(acc)}' {'checked' if on else 'clear'}", lambda: has_state(acc, pyatspi.STATE_CHECKED) == on,
             timeout, seen=lambda: "checked" if has_state(acc, pyatspi.STATE_CHECKED) else "clear")


def list_entries(lst):
    """The names of a list's entries."""
    return [name(e) for e in children(lst)]


def do_action(acc, action_name):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            action.doAction(i)
            return
    raise Failure(f"'{name(acc)}' has the action {action_name}",
                  ", ".join(action.getName(i) for i in range(action.nActions)) or "no action")


def centre(acc):
    x, y, w, h = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return x + w // 2, y + h // 2, w, h


def click(acc):
    """A left click in the middle of the control, through the X server."""
    x, y, w, h = centre(acc)
    if w <= 0 or h <= 0:
        raise Failure(f"'{name(acc)}' on screen", f"extents {w}x{h}")
    pyatspi.Registry.generateMouseEvent(x, y, "b1c")


def table_rows(table):
    """The table's rows as lists of cell texts."""
    t = table.queryTable()
    rows = []
    for r in range(t.nRows):
        rows.append([name(t.getAccessibleAt(r, c)) for c in range(t.nColumns)])
    return rows


def select_row(table, row):
    t = table.queryTable()
    if not t.addRowSelection(row):
        raise Failure(f"row {row} of '{name(table)}' selected", "the selection was refused")


def unnamed_controls(root):
    """Controls under `root` a screen reader could not name: 'role (path)' each."""
    found = []

    def walk(acc, path):
        for i, c in enumerate(children(acc)):
            r = role(c)
            here = f"{path}/{role_name(c)}[{i}]"
            if r in CONTROL_ROLES and showing(c) and not control_name(c).strip():
                found.append(here + (f" (showing '{name(c)}')" if name(c) else ""))
            if r not in ITEM_CONTAINERS:
                walk(c, here)

    walk(root, f"{role_name(root)} '{name(root)}'")
    return found


def dump(root, into_items=False, depth=0, limit=4000):
    """The tree under `root` as indented text: role, name, description, states of note."""
    lines = []

    def walk(acc, depth):
        if len(lines) >= limit:
            return
        flags = []
        if not showing(acc):
            flags.append("hidden")
        if not has_state(acc, pyatspi.STATE_ENABLED):
            flags.append("disabled")
        if has_state(acc, pyatspi.STATE_FOCUSED):
            flags.append("focused")
        try:
            desc = acc.description or ""
        except Exception:
            desc = ""
        line = f"{'  ' * depth}{role_name(acc)} '{name(acc)}'"
        if role(acc) == pyatspi.ROLE_COMBO_BOX:
            line += f" labelled '{control_name(acc)}'"
        if desc:
            line += f" ({desc})"
        if flags:
            line += " [" + ", ".join(flags) + "]"
        lines.append(line)
        r = role(acc)
        if r in ITEM_CONTAINERS and not into_items:
            n = len(children(acc))
            if n:
                lines.append(f"{'  ' * (depth + 1)}... {n} items")
            return
        for c in children(acc):
            walk(c, depth + 1)

    walk(root, depth)
    return "\n".join(lines)


def combo_value(combo):
    return name(combo)


# X keysyms, for keys pressed in an open list.
KEY_UP, KEY_DOWN, KEY_HOME, KEY_RETURN = 0xFF52, 0xFF54, 0xFF50, 0xFF0D


def key(keysym):
    """One key press and release through the X server (to the focused window,
    or to an open list, which holds the keyboard)."""
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def choose(combo, item):
    """Chooses `item` in a combo box as a keyboard user does: opens its list
    (the ShowMenu action), moves to the item and presses Enter."""
    if combo_value(combo) == item:
        return
    open_list = None
    for _ in range(3):
        do_action(combo, "ShowMenu")
        try:
            open_list = wait_for(f"the list of '{control_name(combo)}' open",
                                 lambda: next((lst for lst in children(combo) if showing(lst)), None), 2)
            break
        except Failure:
            continue
    if open_list is None:
        raise Failure(f"the list of '{control_name(combo)}' open", "it stayed closed")
    entries = [name(e) for e in children(open_list)]
    if item not in entries:
        key(0xFF1B)  # Escape
        raise Failure(f"'{item}' in the list of '{control_name(combo)}'", ", ".join(entries) or "an empty list")
    current = next((i for i, e in enumerate(children(open_list))
                    if has_state(e, pyatspi.STATE_SELECTED) or has_state(e, pyatspi.STATE_FOCUSED)), None)
    if current is None:
        key(KEY_HOME)
        current = 0
    target = entries.index(item)
    for _ in range(abs(target - current)):
        key(KEY_DOWN if target > current else KEY_UP)
    key(KEY_RETURN)
    wait_for(f"'{control_name(combo)}' showing '{item}'", lambda: combo_value(combo) == item, 5,
             seen=lambda: f"'{combo_value(combo)}'")
