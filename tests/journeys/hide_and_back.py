"""Hide Horalith minimises every window, the palette too; the Clocks Palette command brings
the palette back (not iconic), and so does a second start of the program, with the main
window. The palette's show/hide hot key (Ctrl+Alt+K), pressed three times while the main
window has the focus, hides, shows and hides the palette."""

import subprocess

from journey import RETURNING, Atspi, Program, fail, main, name_of, showing, wait_until, xdotool

# Ctrl+Alt+K: the classic Command and Option bits and the K key's virtual key code.
SHORTCUT = {"Character": 0, "Modifiers": 0x100 | 0x800, "VirtualKeyCode": 40}


def window_state(wid):
    """ICCCM's WM_STATE of an X window: "Normal", "Iconic" or "Withdrawn"."""
    out = subprocess.run(["xprop", "-id", wid, "WM_STATE"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "window state:" in line:
            return line.split(":", 1)[1].strip()
    return "Withdrawn"


def hide(program, window):
    program.act(program.find(window, Atspi.Role.MENU_ITEM, "Hide Horalith", visible=False), "Press")


def palette_shown(program):
    return any(name_of(w) == "Clocks Palette" for w in program.windows())


def journey(executable):
    program = Program(executable)
    program.write_settings(dict(RETURNING, ShowPalette=True, ShowPaneWindow=True,
                                UsePaletteShortcut=True, PaletteShortcut=SHORTCUT))
    program.start()
    main_window = program.window("Clocks")
    palette = program.window("Clocks Palette")
    ids = {}
    for title, w in (("main", main_window), ("palette", palette)):
        ids[title] = wait_until(lambda w=w: program.x_window(w), f"the {title} window has no X window")

    # Hide, then the Clocks Palette command.
    hide(program, main_window)
    wait_until(lambda: all(window_state(i) == "Iconic" for i in ids.values()),
               "Hide Horalith left a window on screen")
    program.act(program.find(main_window, Atspi.Role.MENU_ITEM, "Clocks Palette", visible=False), "Press")
    wait_until(lambda: window_state(ids["palette"]) == "Normal",
               f"after Hide, Clocks Palette left the palette {window_state(ids['palette'])}")

    # Hide, then a second start: both windows come back.
    hide(program, main_window)
    wait_until(lambda: all(window_state(i) == "Iconic" for i in ids.values()),
               "the second Hide left a window on screen")
    second = Program(executable, home=program.home).start()
    if second.wait_exit("the second start did not hand over and end") != 0:
        fail(f"the second start ended with status {second.process.returncode}")
    wait_until(lambda: all(window_state(i) == "Normal" for i in ids.values()),
               "after Hide, a second start left " +
               ", ".join(f"the {t} window {window_state(i)}" for t, i in ids.items()))
    # A second start hands over a few milliseconds into its own start, wherever the threads
    # of that start are: each of several ends cleanly.
    for attempt in range(25):
        again = Program(executable, home=program.home).start()
        if again.wait_exit("a further second start did not hand over and end") != 0:
            fail(f"second start {attempt + 2} ended with status {again.process.returncode}")

    # The hot key, pressed while the main window has the focus.
    program.activate(main_window)
    for press, want in enumerate((False, True, False), 1):
        xdotool("key", "--clearmodifiers", "ctrl+alt+k")
        wait_until(lambda: palette_shown(program) == want,
                   f"press {press} of Ctrl+Alt+K left the palette {'hidden' if want else 'shown'}")
    if not showing(main_window):
        fail("the hot key took the main window away")
    program.terminate()


main(journey)
