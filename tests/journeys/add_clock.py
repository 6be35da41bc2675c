"""A clock for Tokyo added through the Clocks pane (the + menu, New Clock, type-select, OK):
the Clocks table and the palette show it, at the time zoneinfo gives for Asia/Tokyo."""

import datetime
import re
import zoneinfo

from journey import (RETURNING, Atspi, Program, children, fail, find_now, main, name_of,
                     services_bars, starts_with, wait_until)

CITY, ZONE = "Tokyo", "Asia/Tokyo"


def shown_minutes(text):
    """Minutes after midnight of an "H:MM AM" time inside a clock's text."""
    found = re.search(r"(\d{1,2}):(\d\d)\s*([AP]M)", text.replace("\u202f", " "))
    if not found:
        fail(f'the clock read "{text}", not a time of day')
    hour, minute, half = int(found[1]) % 12, int(found[2]), found[3]
    return (hour + (12 if half == "PM" else 0)) * 60 + minute


def check_time(where, text):
    now = [datetime.datetime.now(zoneinfo.ZoneInfo(ZONE)) + datetime.timedelta(minutes=d)
           for d in (-1, 0)]
    if shown_minutes(text) not in [t.hour * 60 + t.minute for t in now]:
        fail(f'{where} showed "{text}", but it is {now[1]:%H:%M} in {ZONE}')


def journey(executable):
    program = Program(executable)
    program.write_settings(RETURNING)
    program.start()
    window = program.window("Clocks")
    program.popup(children(services_bars(window)[0])[0], "Down", "Return")  # New Clock…
    program.choose_in_sheet("New Clock", CITY)

    clocks = program.find(window, Atspi.Role.TABLE)
    row = program.find(clocks, Atspi.Role.TABLE_CELL, starts_with(CITY + ","), into_tables=True)
    check_time("the Clocks table", name_of(row))
    palette = program.window("Clocks Palette")
    face = wait_until(lambda: find_now(palette, None, starts_with(CITY + ",")),
                      f"the palette showed no clock for {CITY} after it was added")
    check_time("the palette", name_of(face))
    program.terminate()


main(journey)
