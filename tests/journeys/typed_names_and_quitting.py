"""A city a person named "<b>x</b>" keeps its brackets in the alert that asks before it is
deleted; then SIGTERM while a weather report downloads (from a loopback server that holds
its answer) quits at once with status 0, and the settings file holds the pane chosen last."""

import http.server
import os
import plistlib
import threading

from journey import (RETURNING, Atspi, Program, children, fail, main, name_of, role_of,
                     services_bars, walk, wait_until)

NAME, CITY = "<b>x</b>", "Quito"


def shipped_city(executable, name):
    path = os.path.join(os.path.dirname(executable), "..", "Resources", "Cities.plist")
    with open(path, "rb") as f:
        return next(c for c in plistlib.load(f) if c["City"] == name)


class HeldProxy(http.server.BaseHTTPRequestHandler):
    """A web proxy that takes the request and never answers it."""
    asked = threading.Event()
    release = threading.Event()

    def do_GET(self):
        HeldProxy.asked.set()
        HeldProxy.release.wait(60)

    def log_message(self, *args):
        pass


def labels(window):
    return [name_of(o) for o in walk(window, shown_only=True) if role_of(o) == Atspi.Role.LABEL]


def journey(executable):
    proxy = http.server.ThreadingHTTPServer(("127.0.0.1", 0), HeldProxy)
    threading.Thread(target=proxy.serve_forever, daemon=True).start()
    os.environ["http_proxy"] = f"http://127.0.0.1:{proxy.server_address[1]}"
    try:
        run(executable)
    finally:
        HeldProxy.release.set()
        proxy.shutdown()


def run(executable):
    city = dict(shipped_city(executable, CITY), City=NAME)
    program = Program(executable)
    program.write_settings(dict(RETURNING, Cities=[city]))
    program.start()
    program.menu(program.window("Clocks"), "View", "Cities and Time Zones")
    window = program.window("Cities and Time Zones")
    cities = program.find(window, Atspi.Role.TABLE)
    program.click(program.find(cities, Atspi.Role.TABLE_CELL, NAME, into_tables=True))

    program.click(children(services_bars(window)[0])[1])  # − (Delete)
    alert = program.window("Horalith")
    if not any(NAME in text for text in labels(alert)):
        fail(f"the delete alert read {labels(alert)}, not the name {NAME} as typed")
    program.click(program.find(alert, Atspi.Role.PUSH_BUTTON, "Cancel"))
    program.gone(alert, "the delete alert stayed open after Cancel")

    # Show Weather, the last command of the cities' action menu, for the same city.
    program.popup(children(services_bars(window)[0])[2], "Up", "Return")
    wait_until(HeldProxy.asked.is_set, "no weather report was asked for")
    program.terminate()  # fails unless it quits with 0 while the report is still held
    if program.settings().get("Pane") != "CitiesAndTimeZones":
        fail(f'the settings held the pane {program.settings().get("Pane")!r}, not the last one')


main(journey)
