"""The Meeting Planner with three cities: a block of slots selected with real clicks and
copied; the clipboard (read with xclip) holds the plain text and the RTF of what the grid
shows for the block, each city from the block's first slot to the end of its last."""

import os
import re
import subprocess
import sys

from journey import (RETURNING, Atspi, Program, children, fail, main, name_of, services_bars,
                     wait_until, xdotool)

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "fixtures"))
from rtf_to_text import rtf_to_text  # noqa: E402

CITIES = ["Paris", "Tokyo", "Lima"]
FIRST, LAST = 9, 11  # the block: three slots of the grid


def clipboard(target):
    return subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                          capture_output=True, text=True).stdout


def time_of(cell):
    found = re.search(r"\d{1,2}:\d\d\u202f[AP]M", cell)
    if not found:
        fail(f'a slot of the grid read "{cell}", not a time')
    return found[0]


def add_city(program, window, city):
    program.popup(children(services_bars(window)[0])[0], "Down", "Return")  # Add City…
    program.choose_in_sheet("Choose a City", city)


def journey(executable):
    program = Program(executable)
    program.write_settings(RETURNING)
    program.start()
    program.menu(program.window("Clocks"), "View", "Meeting Planner")
    window = program.window("Meeting Planner")
    for city in CITIES:
        add_city(program, window, city)
    grid = program.find(window, Atspi.Role.TABLE)
    wait_until(lambda: [name_of(Atspi.Table.get_column_header(grid, c))
                        for c in range(Atspi.Table.get_n_columns(grid))] == CITIES,
               f"the planner's columns were not {CITIES} after adding them")

    program.click(Atspi.Table.get_accessible_at(grid, FIRST, 0))
    last = Atspi.Table.get_accessible_at(grid, LAST, 0)
    xdotool("keydown", "shift")
    program.click(last)
    xdotool("keyup", "shift")
    wait_until(lambda: Atspi.Table.get_selected_rows(grid) == list(range(FIRST, LAST + 1)),
               "a click and a shift-click did not select the block of slots")
    program.click(program.find(window, Atspi.Role.PUSH_BUTTON, "Copy"))
    plain = wait_until(lambda: clipboard("text/plain"), "Copy put no plain text on the clipboard")

    paragraphs = plain.split("\n\n")
    for column, city in enumerate(CITIES):
        start = time_of(name_of(Atspi.Table.get_accessible_at(grid, FIRST, column)))
        end = time_of(name_of(Atspi.Table.get_accessible_at(grid, LAST + 1, column)))
        paragraph = next((p for p in paragraphs if p.startswith(city + ",")), None)
        if paragraph is None or f"{start} - {end}" not in paragraph:
            fail(f"the copied text gave {city} as {paragraph!r}, not the grid's {start} - {end}")
    rtf = clipboard("text/rtf")
    if rtf_to_text(rtf).strip() != plain.strip():
        fail(f"the copied RTF reads {rtf_to_text(rtf)!r}, not the plain text {plain!r}")
    program.terminate()


main(journey)
