"""A new user's first start: the licence, Agree, the update question, then the palette and
the Clocks pane. Disagree, in another home, quits and writes no settings."""

import os

from journey import Atspi, Program, fail, main

LICENCE = "Horalith License Agreement"


def agree_and_answer(executable):
    program = Program(executable).start()
    licence = program.window(LICENCE)
    program.act(program.find(licence, Atspi.Role.PUSH_BUTTON, "Agree"))
    program.gone(licence, "the licence stayed on screen after Agree")

    question = program.window("Horalith")
    program.find(question, Atspi.Role.LABEL,
                 "Do you want Horalith to check for updates automatically?")
    program.act(program.find(question, Atspi.Role.PUSH_BUTTON, "No"))
    program.gone(question, "the update question stayed on screen after No")

    main_window = program.window("Clocks")
    program.find(main_window, Atspi.Role.TABLE)
    palette = program.window("Clocks Palette")
    program.find(palette, None, clock_text)
    program.terminate()

    stored = program.settings()
    if stored.get("SLAAccepted") is not True:
        fail("the agreement was not remembered after Agree")
    if stored.get("CheckForUpdates", False) is not False:
        fail("automatic update checks were turned on although the answer was No")


def clock_text(name):
    """a clock's text (City, time)"""
    return ", " in name


def disagree(executable):
    program = Program(executable).start()
    licence = program.window(LICENCE)
    program.act(program.find(licence, Atspi.Role.PUSH_BUTTON, "Disagree"))
    status = program.wait_exit("the program kept running after Disagree")
    if status != 0:
        fail(f"Disagree ended the program with status {status}")
    if os.path.exists(program.settings_path):
        fail("Disagree wrote a settings file")


def journey(executable):
    agree_and_answer(executable)
    disagree(executable)


main(journey)
