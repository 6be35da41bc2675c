"""Preferences: the palette switched to analog and vertical follows at once; after a quit and
a new start the palette, the pane shown and the clocks come back as they were left."""

from journey import RETURNING, Atspi, Program, box, checked, fail, main, name_of, wait_until

PANE = "Time Converter"


def palette_shape(program):
    palette = program.window("Clocks Palette")
    x, y, w, h = box(palette)
    return w, h


def clocks_listed(program):
    window = program.window("Clocks")
    table = program.find(window, Atspi.Role.TABLE)
    return [name_of(Atspi.Table.get_accessible_at(table, r, 3))
            for r in range(Atspi.Table.get_n_rows(table))]


def journey(executable):
    program = Program(executable)
    program.write_settings(RETURNING)
    program.start()
    window = program.window("Clocks")
    clocks = [c.split(",")[0] for c in clocks_listed(program)]
    wide = palette_shape(program)

    program.menu(window, "Edit", "Preferences…")
    prefs = program.window("Preferences")
    style = program.find(prefs, Atspi.Role.COMBO_BOX, "Digital clocks")
    program.click(style)
    program.key("Down", "Return")
    wait_until(lambda: name_of(style) == "Analog clocks",
               "the palette's style did not change to Analog clocks")
    vertical = program.find(prefs, Atspi.Role.CHECK_BOX, "Display the clocks vertically")
    program.click(vertical)
    wait_until(lambda: checked(vertical), "Display the clocks vertically did not take the click")
    analog = wait_until(lambda: palette_shape(program) != wide and palette_shape(program),
                        "the palette kept its shape after it was made analog and vertical")
    program.close(prefs)
    program.menu(window, "View", PANE)
    program.window(PANE)
    program.terminate()

    program.start()
    program.window(PANE)
    if palette_shape(program) != analog:
        fail(f"after a new start the palette was {palette_shape(program)}, "
             f"not the analog vertical {analog} it was left as")
    program.menu(program.window(PANE), "View", "Clocks")
    again = [c.split(",")[0] for c in clocks_listed(program)]
    if again != clocks:
        fail(f"after a new start the clocks were {again}, not {clocks}")
    program.terminate()


main(journey)
