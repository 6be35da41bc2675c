"""Edit City on a city without daylight saving time, DST Rules…, a rule clicked in the panel
and Apply, all with real pointer clicks while the city sheet is open: the sheet then has
daylight saving time on with that rule's periods, and OK stores the rule."""

import calendar
import os
import plistlib

from journey import RETURNING, Atspi, Program, checked, fail, main, name_of, role_of, walk, wait_until

CITY, RULE = "Quito", "European Union"


def shipped(executable, table):
    resources = os.path.join(os.path.dirname(executable), "..", "Resources", table + ".plist")
    with open(resources, "rb") as f:
        return plistlib.load(f)


def months_of(dst_info):
    """The begin and end months of a stored rule (big-endian halves of 12 bytes from byte 8)."""
    return calendar.month_name[dst_info[19]], calendar.month_name[dst_info[31]]


def journey(executable):
    city = next(c for c in shipped(executable, "Cities") if c["City"] == CITY)
    rule = next(r for r in shipped(executable, "DSTRules") if r["Name"] == RULE)
    if city["DSTInfo"][0]:
        fail(f"{CITY} is expected to have no daylight saving time in the shipped cities")

    program = Program(executable)
    program.write_settings(RETURNING)
    program.start()
    window = program.window("Clocks")
    program.menu(window, "View", "Cities and Time Zones")
    window = program.window("Cities and Time Zones")
    cities = program.find(window, Atspi.Role.TABLE)

    # Type-select the city, then open it as a person does: a double click on its row.
    row = program.type_select(cities, CITY, "the cities table")
    program.double_click(Atspi.Table.get_accessible_at(cities, row, 0))
    sheet = program.window("Edit City")
    dst = program.find(sheet, Atspi.Role.CHECK_BOX, "Daylight saving time")
    if checked(dst):
        fail(f"the Edit City sheet of {CITY} showed daylight saving time on")

    program.click(program.find(sheet, Atspi.Role.PUSH_BUTTON, "DST Rules…"))
    panel = program.window("DST Rules")
    program.click(program.find(panel, Atspi.Role.TABLE_CELL, RULE, into_tables=True))
    apply = program.find(panel, Atspi.Role.PUSH_BUTTON, "Apply")
    wait_until(lambda: apply.get_state_set().contains(Atspi.StateType.ENABLED),
               f"Apply stayed disabled after clicking {RULE} in the DST Rules panel "
               "while the city sheet was open")
    program.click(apply)
    wait_until(lambda: checked(dst),
               f"after Apply in the DST Rules panel the sheet's daylight saving time stayed off")

    begin, end = months_of(rule["DSTInfo"])
    period = program.find(sheet, Atspi.Role.PANEL, "Period 1")
    shown = [name_of(o) for o in walk(period, shown_only=True) if role_of(o) == Atspi.Role.COMBO_BOX]
    if begin not in shown or end not in shown:
        fail(f"after Apply the sheet's first period read {shown}, not {RULE}'s {begin} to {end}")

    program.click(program.find(sheet, Atspi.Role.PUSH_BUTTON, "OK"))
    program.gone(sheet, "the Edit City sheet stayed open after OK")
    program.terminate()

    stored = {c["Index"]: c for c in program.settings().get("Cities", [])}
    if stored.get(city["Index"], {}).get("DSTInfo") != rule["DSTInfo"]:
        fail(f"OK did not store {RULE}'s rule for {CITY}")


main(journey)
