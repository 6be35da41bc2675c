"""The Time Converter with Paris beside Tokyo on 28 March 2027, the day Paris goes over to
summer time: 02:30 typed into Paris' time field digit by digit, as a person types it, is
02:30 standard time, shown as 03:30 CEST, and 10:30 in Tokyo; the copied conversion and the
stored instant say the same."""

import datetime
import re
import subprocess

from journey import RETURNING, Atspi, Program, box, fail, main, name_of, wait_until, walk, xdotool

TYPED_OVER = datetime.datetime(2027, 3, 28, 0, 15, tzinfo=datetime.timezone.utc)  # 01:15 CET
EXPECTED = datetime.datetime(2027, 3, 28, 1, 30, tzinfo=datetime.timezone.utc)


def clipboard():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "text/plain"],
                          capture_output=True, text=True).stdout


def shown(window, role, name):
    """The shown objects of a role and name, left to right."""
    found = [o for o in walk(window, shown_only=True)
             if o.get_role() == role and (name is None or name(name_of(o)))]
    return sorted(found, key=lambda o: box(o)[0])


def journey(executable):
    program = Program(executable)
    program.write_settings(dict(RETURNING, AutomaticallySetCurrentDateTime=False,
                                NewTimeConverterDate=TYPED_OVER))
    program.start()
    program.menu(program.window("Clocks"), "View", "Time Converter")
    window = program.window("Time Converter")
    left, right = wait_until(lambda: len(t := shown(window, Atspi.Role.TABLE, None)) == 2 and t,
                             "the converter did not show two tables")
    program.type_select(left, "Paris", "the left side")
    program.type_select(right, "Tokyo", "the right side")

    field = wait_until(lambda: shown(window, Atspi.Role.SPIN_BUTTON, lambda n: n == "Time"),
                       "the converter showed no time fields")[0]
    x, y, w, h = box(field)
    xdotool("mousemove", "--sync", x + 8, y + h // 2)  # the hour, first in "h:mm AM"
    xdotool("click", 1)
    wait_until(lambda: field.get_state_set().contains(Atspi.StateType.FOCUSED),
               "a click on Paris' time field did not give it the focus")
    program.type("02")
    program.key("Tab")
    program.type("30")
    program.key("Tab")
    program.type("a")
    program.key("Tab")  # and on out of the field
    wait_until(lambda: shown(window, Atspi.Role.LABEL, lambda n: n == "UTC+0200 (CEST)"),
               "Paris did not show CEST after 02:30 was typed on the day summer time starts")

    program.menu(window, "Edit", "Copy")
    text = wait_until(clipboard, "Copy put no text on the clipboard").replace("\u202f", " ")
    if not re.search(r"Paris.*\b3:30 AM", text, re.S) or not re.search(r"Tokyo.*\b10:30 AM", text, re.S):
        fail(f"the copied conversion read {text!r}, not 3:30 AM in Paris and 10:30 AM in Tokyo")
    program.terminate()
    stored = program.settings()["NewTimeConverterDate"].replace(tzinfo=datetime.timezone.utc)
    if stored != EXPECTED:
        fail(f"the converter stored {stored}, not {EXPECTED}")


main(journey)
