"""The main window as a Linux program's: its menu bar's titles and items in the usual order,
F11 into full screen and Escape out of it, Ctrl+W closing the window."""

from journey import RETURNING, Atspi, Program, box, children, fail, main, name_of, role_of, wait_until

SCREEN = (1280, 800)  # the X server `run` starts

MENUS = [
    ("File", ["Import Cities…", "Close Window", "Quit"]),
    ("Edit", ["Cut", "Copy", "Paste", "Select All", "Preferences…"]),
    ("View", ["Clocks", "Cities and Time Zones", "Time Converter", "Meeting Planner",
              "Clocks Palette", "Weather Reports", "Full Screen",
              "Date and Time Settings…", "Region and Language Settings…"]),
    ("Window", ["Minimize", "Hide Horalith", "Bring All to Front"]),
    ("Help", ["Horalith Help", "Look Up Weather Station Codes", "Look Up Coordinates",
              "Look Up UTC Offsets and DST", "Vellora Web Site", "Email Support",
              "Check for Updates…", "About Horalith"]),
]
ITEMS = {Atspi.Role.MENU_ITEM, Atspi.Role.CHECK_MENU_ITEM}


def items_of(menu):
    """The commands of a menu bar title, in order (separators left out)."""
    found = []
    for child in children(menu):
        if role_of(child) in ITEMS:
            found.append(name_of(child))
        elif role_of(child) in (Atspi.Role.MENU, Atspi.Role.POPUP_MENU):
            found.extend(items_of(child))
    return found


def size_of(window):
    _, _, w, h = box(window)
    return w, h


def journey(executable):
    program = Program(executable)
    program.write_settings(RETURNING)
    program.start()
    window = program.window("Clocks")

    bar = program.find(window, Atspi.Role.MENU_BAR)
    titles = [name_of(m) for m in children(bar)]
    if titles != [title for title, _ in MENUS]:
        fail(f"the menu bar read {titles}")
    for (title, expected), menu in zip(MENUS, children(bar)):
        shown = items_of(menu)
        if shown != expected:
            fail(f"the {title} menu read {shown}, not {expected}")

    normal = size_of(window)
    program.key_in(window, "F11")
    wait_until(lambda: size_of(window) == SCREEN, f"F11 left the main window at {size_of(window)}")
    program.key_in(window, "Escape")
    wait_until(lambda: size_of(window) == normal,
               f"Escape left the main window at {size_of(window)}, not {normal}")

    program.key_in(window, "ctrl+w")
    program.gone(window, "Ctrl+W did not close the main window")
    if not program.running():
        fail("Ctrl+W ended the program")
    program.terminate()
    if program.settings().get("ShowPaneWindow") is not False:
        fail("the main window closed by Ctrl+W was stored as open")


main(journey)
