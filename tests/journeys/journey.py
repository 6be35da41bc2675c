"""Drives the built program as a person does: finds windows and controls by role and name
over AT-SPI, presses them, clicks and types through the X server, closes windows the window
manager's way, and ends with SIGTERM and exit status 0.

A journey runs inside `run` (one private X server with openbox, one private session bus);
this module starts the accessibility bus and the program with a throwaway home.
"""

import os
import plistlib
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

DOMAIN = "com.vellora.Horalith4"
# Settings of a returning user: the licence agreed, the update question answered.
RETURNING = {"SLAAccepted": True, "CheckForUpdatesAlertShown": True}
# Tables with many rows are searched through their visible cells only.
CONTAINERS_NOT_WALKED = {Atspi.Role.TABLE, Atspi.Role.TREE_TABLE, Atspi.Role.LIST}


class JourneyFailed(Exception):
    pass


def fail(message):
    raise JourneyFailed(message)


def wait_until(condition, what, timeout=10.0):
    """Answers condition()'s first true value, or fails with what a person would have seen."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except GLib.Error:
            value = None  # an object went away while it was read
        if value:
            return value
        if time.monotonic() > end:
            fail(what)
        time.sleep(0.05)


def role_of(obj):
    return obj.get_role()


def name_of(obj):
    try:
        return obj.get_name() or ""
    except GLib.Error:
        return ""


def showing(obj):
    try:
        return obj.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        return False


def children(obj):
    try:
        return [c for c in (obj.get_child_at_index(i) for i in range(obj.get_child_count())) if c]
    except GLib.Error:
        return []


def walk(root, into_tables=False, shown_only=False):
    """Every object under root, depth first; large tables only when asked, and what is
    inside hidden objects (closed menus, a combo box's list) only when not shown_only."""
    stack = [root]
    while stack:
        obj = stack.pop()
        yield obj
        if not into_tables and role_of(obj) in CONTAINERS_NOT_WALKED and obj.get_child_count() > 40:
            continue
        if shown_only and obj is not root and (
                not showing(obj) or role_of(obj) == Atspi.Role.COMBO_BOX):
            continue
        stack.extend(reversed(children(obj)))


def matches(obj, role, name):
    if role is not None and role_of(obj) != role:
        return False
    if name is None:
        return True
    text = name_of(obj)
    return name(text) if callable(name) else text == name


def find_now(root, role=None, name=None, visible=True, into_tables=False):
    for obj in walk(root, into_tables, shown_only=visible):
        if matches(obj, role, name) and (not visible or showing(obj)):
            return obj
    return None


def is_services_bar(obj):
    """A row of +, − and the action menu: two pop-up buttons around a plain one."""
    row = children(obj)
    if len(row) < 3 or any(role_of(b) != Atspi.Role.PUSH_BUTTON for b in row[:3]):
        return False
    pops = ["ShowMenu" in [b.get_action_name(i) for i in range(b.get_n_actions())] for b in row[:3]]
    return pops == [True, False, True]


def services_bars(root):
    return [o for o in walk(root, shown_only=True) if is_services_bar(o)]


def checked(obj):
    return obj.get_state_set().contains(Atspi.StateType.CHECKED)


def box(obj):
    ext = obj.get_extents(Atspi.CoordType.SCREEN)
    return ext.x, ext.y, ext.width, ext.height


def settled(obj):
    """Waits until the object's box stays put, as a window the window manager is still
    placing moves under the pointer."""
    def still():
        before = box(obj)
        time.sleep(0.1)
        return box(obj) == before
    wait_until(still, f"{role_name(role_of(obj))} {describe(name_of(obj))} kept moving")


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


_started = []


class Program:
    """The program under test in a throwaway home, seen over AT-SPI."""

    def __init__(self, executable, home=None):
        self.executable = executable
        self.home = home or tempfile.mkdtemp(prefix="horalith-journey-")
        self.config = os.path.join(self.home, ".config")
        self.process = None
        self._app = None

    # --- the program ---------------------------------------------------------------------
    @property
    def settings_path(self):
        return os.path.join(self.config, DOMAIN + ".plist")

    def write_settings(self, values):
        os.makedirs(self.config, exist_ok=True)
        with open(self.settings_path, "wb") as f:
            plistlib.dump(values, f, fmt=plistlib.FMT_XML)

    def settings(self):
        with open(self.settings_path, "rb") as f:
            return plistlib.load(f)

    def environment(self):
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(
            HOME=self.home,
            XDG_CONFIG_HOME=self.config,
            XDG_DATA_HOME=os.path.join(self.home, ".local/share"),
            XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
            XDG_RUNTIME_DIR=runtime,
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            LANG="en_US.UTF-8",
            LC_ALL="en_US.UTF-8",
        )
        return env

    def start(self, *args):
        self._app = None
        self.process = subprocess.Popen([self.executable, *args], env=self.environment())
        _started.append(self.process)
        return self

    def app(self):
        """The program's AT-SPI application object (waits for it to appear)."""

        def lookup():
            if self.process.poll() is not None:
                fail(f"the program ended at start with status {self.process.returncode}")
            desktop = Atspi.get_desktop(0)
            for app in children(desktop):
                try:
                    if app.get_process_id() == self.process.pid:
                        # Read through to the program every time: a cache can lag behind.
                        app.set_cache_mask(Atspi.Cache.NONE)
                        return app
                except GLib.Error:
                    continue
            return None

        if self._app is None:
            self._app = wait_until(lookup, "the program never showed a window", timeout=20)
        return self._app

    def running(self):
        return self.process.poll() is None

    def terminate(self, expect_status=0, timeout=20):
        """Ends the program as the session does (SIGTERM) and requires a clean exit."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            fail("the program did not quit on SIGTERM")
        if status != expect_status:
            fail(f"the program quit with status {status} (expected {expect_status})")

    def wait_exit(self, what, timeout=20):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            fail(what)

    # --- finding --------------------------------------------------------------------------
    def windows(self):
        return [w for w in children(self.app()) if showing(w)]

    def window(self, name, timeout=10):
        """A shown top-level window whose name is `name` (or satisfies it, when callable)."""
        try:
            return wait_until(
                lambda: next((w for w in self.windows() if matches(w, None, name)), None),
                f"no window {describe(name)} appeared", timeout)
        except JourneyFailed as failure:
            shown = ", ".join(f'"{name_of(w)}"' for w in self.windows())
            raise JourneyFailed(f"{failure} (on screen: {shown})") from None

    def find(self, root, role=None, name=None, timeout=10, into_tables=False, visible=True):
        return wait_until(
            lambda: find_now(root, role, name, visible, into_tables),
            f"no {role_name(role)} {describe(name)} was shown in {describe(name_of(root))}",
            timeout,
        )

    def gone(self, obj, what, timeout=10):
        wait_until(lambda: not showing(obj), what, timeout)

    # --- acting ---------------------------------------------------------------------------
    def act(self, obj, action=None):
        """Runs an accessible action: `action` by name, else the first one."""
        names = [obj.get_action_name(i) for i in range(obj.get_n_actions())]
        if not names:
            fail(f"{role_name(role_of(obj))} {describe(name_of(obj))} offers no action")
        index = names.index(action) if action in names else 0
        obj.do_action(index)

    def menu(self, window, *path):
        """Picks a command from the window's menu bar by its accessible action, as a screen
        reader does: the menus on the way stay closed."""
        item = window
        for label in path:
            item = self.find(item, Atspi.Role.MENU_ITEM, label, visible=False)
        if not item.get_state_set().contains(Atspi.StateType.ENABLED):
            fail(f"the menu command {describe(path[-1])} was disabled")
        self.act(item, "Press")
        return item

    def menu_by_pointer(self, window, *path):
        """Picks a command from the window's menu bar with real clicks: for a command that
        runs a modal dialog, whose accessible action would not return until it closes."""
        item = window
        for label in path:
            item = self.find(item, Atspi.Role.MENU_ITEM, label)
            self.click(item)

    def click(self, obj, button=1):
        """A real pointer click at the centre of the object's on-screen box."""
        x, y, w, h = box(obj)
        if w <= 0 or h <= 0:
            fail(f"{role_name(role_of(obj))} {describe(name_of(obj))} is not on screen")
        xdotool("mousemove", "--sync", x + w // 2, y + h // 2)
        xdotool("click", button)

    def shown_x_windows(self):
        """The program's mapped X windows (its own: the window manager's frames carry no pid)."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), ""],
                             capture_output=True, text=True).stdout
        return {wid for wid in out.split()
                if subprocess.run(["xdotool", "getwindowpid", wid], capture_output=True,
                                  text=True).stdout.strip() == str(self.process.pid)}

    def popup(self, button, *keys):
        """Opens a button's pop-up menu with a real click and picks from it by keys, as a
        keyboard user does (Qt does not list open pop-up menus over AT-SPI)."""
        before = self.shown_x_windows()
        self.click(button)
        wait_until(lambda: self.shown_x_windows() - before,
                   f"the menu of {describe(name_of(button)) or 'a button'} did not open")
        # The keys go where the keyboard's focus is: one of the program's windows, which the
        # window manager may still be handing it to.
        wait_until(lambda: subprocess.run(["xdotool", "getwindowfocus"], capture_output=True,
                                          text=True).stdout.strip() in self.shown_x_windows(),
                   f"the menu of {describe(name_of(button)) or 'a button'} opened without the focus")
        self.key(*keys)

    def type_select(self, table, text, where):
        """Types a name into a table, as a person finds a row, and answers the row selected.
        The click that gives the table the focus lands on whatever row is in view, once the
        window manager has placed the window."""
        settled(table)
        self.click(table)
        wait_until(lambda: table.get_state_set().contains(Atspi.StateType.FOCUSED),
                   f"a click on {where}'s table did not give it the focus")
        self.type(text)
        return wait_until(
            lambda: [r for r in Atspi.Table.get_selected_rows(table)
                     if name_of(Atspi.Table.get_accessible_at(table, r, 0)) == text],
            f"typing {text} in {where} did not select it")[0]

    def choose_in_sheet(self, title, text):
        """In the sheet `title`, the row `text` of its table, then OK."""
        sheet = self.window(title)
        self.type_select(self.find(sheet, Atspi.Role.TABLE), text, f"the {title} sheet")
        self.click(self.find(sheet, Atspi.Role.PUSH_BUTTON, "OK"))
        self.gone(sheet, f"the {title} sheet stayed open after OK")

    def double_click(self, obj):
        x, y, w, h = box(obj)
        xdotool("mousemove", "--sync", x + w // 2, y + h // 2)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)

    def key(self, *keys):
        xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        xdotool("type", "--delay", 30, text)

    # --- the window manager ---------------------------------------------------------------
    def x_window(self, window):
        """The X window of an AT-SPI top-level, found by its place on screen."""
        want = box(window)
        for wid in self.shown_x_windows():
            info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
            fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
            try:
                place = tuple(int(fields[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                                        "Width", "Height"))
            except (KeyError, ValueError):
                continue
            if place == want:
                return wid
        return None

    def close(self, window, how="title bar"):
        """Closes a window the window manager's way: its close (WM_DELETE_WINDOW through
        openbox, as the title bar's close button sends it) or Alt+F4."""
        wid = wait_until(lambda: self.x_window(window),
                         f"the window {describe(name_of(window))} has no X window on screen")
        if how == "alt+f4":
            xdotool("windowactivate", "--sync", wid)
            xdotool("key", "--clearmodifiers", "alt+F4")
        else:
            subprocess.run(["wmctrl", "-i", "-c", wid], check=True)

    def activate(self, window):
        """Brings a window to the front and gives it the focus, through the window manager."""
        wid = wait_until(lambda: self.x_window(window),
                         f"the window {describe(name_of(window))} has no X window on screen")
        xdotool("windowactivate", wid)
        # Active for the window manager, and holding the keyboard's focus: while it changes a
        # window's state (full screen) the window manager can hold the focus for a moment.
        wait_until(lambda: all(subprocess.run(["xdotool", query], capture_output=True,
                                              text=True).stdout.strip() == wid
                               for query in ("getactivewindow", "getwindowfocus")),
                   f"the window {describe(name_of(window))} could not be made active "
                   "(a window it belongs to is still blocked?)")

    def key_in(self, window, *keys):
        """Keys typed into a window the window manager has just made active."""
        self.activate(window)
        self.key(*keys)


def describe(name):
    if name is None:
        return ""
    if callable(name):
        return getattr(name, "__doc__", None) or "(matching)"
    return f'"{name}"'


def role_name(role):
    if role is None:
        return "object"
    return Atspi.role_get_name(role)


def starts_with(prefix):
    def test(text):
        return text.startswith(prefix)

    test.__doc__ = f'"{prefix}…"'
    return test


def start_accessibility_bus():
    """The accessibility bus on the private session bus, before any program asks for it."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def has_owner():
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "NameHasOwner",
                              GLib.Variant("(s)", ("org.a11y.Bus",)), None, 0, -1, None)
        return reply.unpack()[0]

    wait_until(has_owner, "the accessibility bus did not start")
    return launcher


def start_window_manager():
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def managed():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                             capture_output=True, text=True).stdout
        return "window id" in out

    wait_until(managed, "openbox did not start")
    return wm


def pointer_and_focus():
    """Where the pointer is and which window has the keyboard, by the X server's account:
    what a screenshot cannot tell of a click or a key that went astray."""
    def named(wid):
        name = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True).stdout
        return f'{wid} "{name.strip()}"'
    at = dict(line.split("=", 1) for line in subprocess.run(
        ["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True).stdout.split())
    focus = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()
    return (f"pointer at {at.get('X')},{at.get('Y')} over {named(at.get('WINDOW', '0'))}, "
            f"keyboard in {named(focus or '0')}")


def main(journey):
    """Runs journey(executable) inside the session `run` made; exits 0 when it passes."""
    executable = sys.argv[1]
    helpers = [start_window_manager(), start_accessibility_bus()]
    try:
        journey(executable)
    except JourneyFailed as failure:
        shot = os.path.abspath(os.path.basename(sys.argv[0]).replace(".py", "-failed.png"))
        subprocess.run(f"xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '{shot}'",
                       shell=True, check=False)
        print(f"JOURNEY FAILED: {failure} (screen: {shot}; {pointer_and_focus()})", file=sys.stderr)
        sys.exit(1)
    finally:
        for process in _started:
            if process.poll() is None:
                process.kill()
        for helper in helpers:
            helper.terminate()
    print("journey passed")
