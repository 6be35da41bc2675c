"""Every window, sheet, panel and submenu a menu or button reaches, opened and closed from
its title bar and, where it has one, with Escape. After each the program still answers (a
menu of the main window opens) and at the end it quits with status 0."""

import sys

from journey import (RETURNING, Atspi, Program, box, checked, children, fail, main, name_of,
                     role_of, services_bars, wait_until, walk)

# The Preferences window's panes, in its toolbar's order.
PREFERENCE_PANES = ["Palette", "Taskbar", "Tray", "Menus", "Date & Time", "Labels",
                    "Default Clock", "Weather", "Software Update", "Advanced"]


class Teardown:
    def __init__(self, program):
        self.program = program
        self.main = program.window("Clocks")
        self.seen = []  # every window opened, for the report
        self.depth = 0  # rounds inside rounds: a panel of a sheet, a sheet of a panel
        self.unnamed = unnamed_controls(self.main) | unnamed_controls(program.window("Clocks Palette"))

    def pane(self, name):
        self.program.menu(self.main, "View", name)
        self.main = self.program.window(name)
        return self.main

    def still_answers(self, after):
        """A person's check that nothing hangs: the main window's View menu opens."""
        program = self.program
        view = program.find(self.main, Atspi.Role.MENU_ITEM, "View")
        program.activate(self.main)
        before = program.shown_x_windows()
        program.click(view)
        wait_until(lambda: program.shown_x_windows() - before,
                   f"after {after} the main window's View menu did not open")
        program.key("Escape")
        wait_until(lambda: not (program.shown_x_windows() - before),
                   f"after {after} the View menu did not close on Escape")

    def round(self, name, opener, escape=True, then=None):
        """Opens a window with opener(), closes it from its title bar, and once more with
        Escape where it has one. `then(window)` runs on the first opening."""
        program = self.program
        self.depth += 1
        for how in ["title bar"] + (["Escape"] if escape else []):
            opener()
            window = program.window(name)
            self.seen.append(name_of(window))
            self.unnamed |= unnamed_controls(window)
            if then and how == "title bar":
                then(window)
            if how == "Escape":
                program.key_in(window, "Escape")
            else:
                program.close(window)
            program.gone(window, f'"{name_of(window)}" stayed on screen after {how}')
            # Inside a sheet the main window is rightly blocked: the outer round checks it.
            if self.depth == 1:
                self.still_answers(f'closing "{name_of(window)}" with {how}')
        self.depth -= 1

    def menu(self, *path):
        return lambda: self.program.menu(self.main, *path)

    def button(self, window_of, name, nth=0):
        def press():
            found = [o for o in walk(window_of(), shown_only=True)
                     if role_of(o) == Atspi.Role.PUSH_BUTTON and name in (name_of(o), o.get_description())]
            if len(found) <= nth:
                fail(f'no button "{name}" was shown')
            self.program.click(found[nth])
        return press

    def services_bar(self, index, *keys, bar=0):
        """The pane's services bars: +, − and the action menu, left to right."""
        def press():
            bars = services_bars(self.main)
            if len(bars) <= bar:
                fail("the pane showed no bar of +, − and action buttons")
            self.program.popup(children(bars[bar])[index], *keys)
        return press

    def row(self, table_index, row=0, column=0):
        def open_row():
            tables = [o for o in walk(self.main, shown_only=True) if role_of(o) == Atspi.Role.TABLE]
            self.program.double_click(Atspi.Table.get_accessible_at(tables[table_index], row, column))
        return open_row


# Import Cities… first asks for an earlier version's preferences file.
IMPORT_FILE_DIALOG = "Choose the preferences file of an earlier version"

# What a person operates; a screen reader must be able to say each one's name.
INTERACTIVE = {Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX,
               Atspi.Role.RADIO_BUTTON, Atspi.Role.COMBO_BOX, Atspi.Role.SPIN_BUTTON,
               Atspi.Role.SLIDER, Atspi.Role.ENTRY, Atspi.Role.PASSWORD_TEXT, Atspi.Role.MENU_ITEM}


def unnamed_controls(window):
    """The shown controls of a window without an accessible name, as "window: role at x,y"."""
    found = set()
    for obj in walk(window, shown_only=True):
        role = role_of(obj)
        editable = role == Atspi.Role.TEXT and obj.get_state_set().contains(Atspi.StateType.EDITABLE)
        if (role in INTERACTIVE or editable) and not name_of(obj).strip():
            x, y, _, _ = box(obj)
            found.add(f'"{name_of(window)}": {Atspi.role_get_name(role)} at {x},{y}')
    return found


def preference_panes(t, window):
    program = t.program
    toolbar = program.find(window, Atspi.Role.TOOL_BAR)
    for pane in PREFERENCE_PANES:
        item = program.find(toolbar, None, pane)
        # The whole item is the target, its picture and its label.
        cell = item.get_parent() if role_of(item) == Atspi.Role.LABEL else item
        program.click(cell)
        wait_until(lambda: checked(cell), f'the Preferences window did not show its "{pane}" pane')
        t.unnamed |= unnamed_controls(window)
        if pane == "Date & Time":
            for bar, sheet in enumerate(["Date Format", "Time Format"]):
                t.round(sheet, lambda bar=bar: program.popup(
                    children(services_bars(window)[bar])[0], "Down", "Return"))


def add_second_clock(program, window):
    """A second clock, then both selected: the batch sheet edits more than one."""
    program.popup(children(services_bars(window)[0])[0], "Down", "Return")  # New Clock…
    sheet = program.window("New Clock")
    cities = program.find(sheet, Atspi.Role.TABLE)
    program.click(Atspi.Table.get_accessible_at(cities, 0, 0))
    program.click(program.find(sheet, Atspi.Role.PUSH_BUTTON, "OK"))
    program.gone(sheet, "the New Clock sheet stayed open after OK")
    clocks = program.find(window, Atspi.Role.TABLE)
    wait_until(lambda: Atspi.Table.get_n_rows(clocks) == 2, "the new clock did not join the list")
    program.click(Atspi.Table.get_accessible_at(clocks, 0, 3))
    program.key("ctrl+a")
    wait_until(lambda: len(Atspi.Table.get_selected_rows(clocks)) == 2,
               "Ctrl+A in the Clocks table did not select both clocks")


def coming_dst_changes(t):
    """The palette face's menu, its last item "Coming DST Changes" opened by keys and both
    menus closed with Escape, one at a time."""
    program = t.program
    face = program.find(program.window("Clocks Palette"), Atspi.Role.LABEL)
    before = program.shown_x_windows()
    program.click(face)
    wait_until(lambda: len(program.shown_x_windows() - before) == 1, "a click on a palette clock opened no menu")
    program.key("Up")
    program.key("Right")
    wait_until(lambda: len(program.shown_x_windows() - before) == 2,
               'the palette menu\'s "Coming DST Changes" opened no submenu')
    t.seen.append("Coming DST Changes")
    for left in (1, 0):
        program.key("Escape")
        wait_until(lambda: len(program.shown_x_windows() - before) == left,
                   "Escape did not close the palette's menus one at a time")
    t.still_answers('closing "Coming DST Changes"')


def journey(executable):
    program = Program(executable)
    program.write_settings(RETURNING)
    program.start()
    t = Teardown(program)

    t.round("Preferences", t.menu("Edit", "Preferences…"),
            then=lambda w: preference_panes(t, w))
    t.round("About Horalith", t.menu("Help", "About Horalith"))
    # No update server is reachable here: the check ends in its failure alert.
    t.round("Horalith", lambda: program.menu_by_pointer(t.main, "Help", "Check for Updates…"))
    t.round("Weather Reports", t.menu("View", "Weather Reports"), escape=False)
    coming_dst_changes(t)
    t.round(IMPORT_FILE_DIALOG,
            lambda: program.menu_by_pointer(t.main, "File", "Import Cities…"))

    t.pane("Clocks")
    t.round("Edit Clock", t.row(0, 0, 3))
    t.round("New Clock", t.services_bar(0, "Down", "Return"))
    t.round("Configure List", t.services_bar(2, "Up", "Return"))
    add_second_clock(program, t.main)
    t.round("Edit Selected Clocks", t.services_bar(2, "Down", "Return"))

    t.pane("Cities and Time Zones")
    t.round("Edit City", t.row(0))
    t.round("New City", t.services_bar(0, "Down", "Return"))
    t.round("Edit Time Zone", t.row(1))
    t.round("New Time Zone", t.services_bar(0, "Down", "Return", bar=1))

    def rules_panel(sheet):
        t.round("DST Rules", t.button(lambda: sheet, "DST Rules…"), escape=False,
                then=lambda panel: t.round("New DST Rule", lambda: program.popup(
                    [o for o in walk(panel, shown_only=True) if role_of(o) == Atspi.Role.PUSH_BUTTON][0],
                    "Down", "Return")))
    t.round("Edit City", t.row(0), then=rules_panel)

    t.pane("Time Converter")
    t.round("Options", t.button(lambda: t.main, "Options"))

    t.pane("Meeting Planner")
    t.round("Options", t.button(lambda: t.main, "Options"))
    t.round("Choose a City", t.services_bar(0, "Down", "Return"),
            then=lambda sheet: program.click(program.find(sheet, Atspi.Role.PUSH_BUTTON, "Add to Favorites")))
    t.round("Favorites", t.services_bar(2, "Up", "Return"))

    print("opened and closed:", ", ".join(t.seen), file=sys.stderr)
    if t.unnamed:
        fail("controls a screen reader cannot name: " + "; ".join(sorted(t.unnamed)))
    program.terminate()


main(journey)
