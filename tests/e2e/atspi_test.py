#!/usr/bin/python3
"""Kavoru as a screen reader finds it: the built program started under its
own D-Bus session with the accessibility bus, driven by real keys (xdotool),
its accessibility tree read over AT-SPI as Orca reads it.

Run by atspi_test.sh, under an X server of its own. KAVORU_PROGRAM names the
built program."""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

PROGRAM = os.environ.get("KAVORU_PROGRAM", "")
BACKGROUND = "Fond\u00a0: rouge 50, vert 50, bleu 200."
# How long a wait lasts before the test fails: enough for a machine busy
# with other work, as it costs time only when the test fails.
PATIENCE = 30.0


def poll(condition, seconds=PATIENCE):
    """The condition's first true value, or its last false one."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.05)  # the pace of looking, not a wait for anything


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def walk(node, depth=0):
    """Every object under `node`, itself first. Popup menus and dialogs are
    children of the application itself."""
    yield node
    if depth > 40:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def role(node):
    return node.get_role_name()


class ScreenReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not PROGRAM:
            raise unittest.SkipTest("KAVORU_PROGRAM names the built program")
        cls.folder = tempfile.TemporaryDirectory(prefix="kavoru-atspi-")
        env = dict(os.environ)
        env.pop("NO_AT_BRIDGE", None)
        # A busy program answers late: a call to it fails only after the
        # test's own patience (in ms), not the library's 0.8 s, and the
        # program's first answer may take as long.
        Atspi.set_timeout(int(PATIENCE * 1000), int(PATIENCE * 1000))
        # As in a desktop session, the accessibility bus and its registry are
        # up before the program starts: started together, the program may
        # ask the registry before it is there, and is never listed.
        Atspi.get_desktop(0).get_child_count()
        cls.stderr = open(os.path.join(cls.folder.name, "stderr.txt"), "w+")
        cls.process = subprocess.Popen([PROGRAM], cwd=cls.folder.name, env=env,
                                       stdout=subprocess.DEVNULL, stderr=cls.stderr)
        cls.app = poll(cls.find_application)
        if cls.app is None:
            cls.tearDownClass()
            raise AssertionError("Kavoru never appeared on the accessibility bus")
        window = poll(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(cls.process.pid), "--name", "^Kavoru$"],
            capture_output=True, text=True).stdout.split())
        if not window:
            cls.tearDownClass()
            raise AssertionError("the main window never showed")
        cls.window = window[0]

    @classmethod
    def tearDownClass(cls):
        cls.process.kill()
        cls.process.wait()
        cls.stderr.seek(0)
        errors = cls.stderr.read()
        if errors:
            sys.stderr.write("--- the program's standard error ---\n" + errors)
        cls.stderr.close()
        cls.folder.cleanup()

    @classmethod
    def find_application(cls):
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()  # the list of applications as it is now
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == cls.process.pid:
                    return app
            except gi.repository.GLib.Error:
                pass
        return None

    # --- Reading the tree ----------------------------------------------------

    def find(self, wanted_role, name=None, under=None):
        """The first object showing on screen with the role (any if None)
        and the name (any if None)."""
        for node in walk(under or self.app):
            if ((wanted_role is None or role(node) == wanted_role)
                    and (name is None or node.get_name() == name)
                    and node.get_state_set().contains(Atspi.StateType.SHOWING)):
                return node
        return None

    def wait_for(self, wanted_role, name=None, under=None):
        found = poll(lambda: self.find(wanted_role, name, under))
        self.assertIsNotNone(found, f"no {wanted_role} named {name!r}")
        return found

    def canvas(self):
        canvas = poll(lambda: next((n for n in walk(self.app) if n.get_name() == "Dessin"), None))
        self.assertIsNotNone(canvas, 'no object named "Dessin"')
        return canvas

    def assert_description(self, expected):
        canvas = self.canvas()

        def now():
            canvas.clear_cache()
            return canvas.get_description()
        self.assertEqual(poll(lambda: now() == expected and expected) or now(), expected)

    def dialogs(self):
        return [c for c in (self.app.get_child_at_index(i) for i in range(self.app.get_child_count()))
                if c is not None and role(c) == "dialog" and c.get_state_set().contains(Atspi.StateType.SHOWING)]

    # --- Real keys -----------------------------------------------------------

    def keys(self, *keys):
        """Keys typed into whichever window of Kavoru has the keyboard; the
        main window is given it first."""
        xdotool("windowfocus", "--sync", self.window)
        xdotool("key", "--delay", "20", *keys)

    @staticmethod
    def keys_to_menu(*keys):
        """Keys typed into the open popup menu, which has the keyboard."""
        xdotool("key", "--delay", "20", *keys)

    def focus_dialog(self, dialog):
        """With no window manager, a new window does not take the keyboard:
        give it to the dialog's window, found by its title."""
        title = "^" + re.escape(dialog.get_name()) + "$"
        found = poll(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name", title],
            capture_output=True, text=True).stdout.split())
        self.assertTrue(found, f"no window titled {dialog.get_name()!r}")
        xdotool("windowfocus", "--sync", found[0])

    def keys_to_dialog(self, dialog, *keys):
        self.focus_dialog(dialog)
        xdotool("key", "--delay", "20", *keys)

    def open_dialog(self, *keys):
        """The dialog that the keys open, from the main window."""
        self.keys(*keys)
        self.assertTrue(poll(self.dialogs), f"{keys} showed no dialog")
        return self.dialogs()[0]

    def close_dialog(self, dialog, key="Escape"):
        self.keys_to_dialog(dialog, key)
        self.assertTrue(poll(lambda: not dialog.get_state_set().contains(Atspi.StateType.SHOWING)),
                        "the dialog stayed open")

    # --- The tests, in the order a user meets them ------------------------------

    def test_1_canvas_is_named_and_described(self):
        canvas = self.canvas()
        self.assertEqual(canvas.get_name(), "Dessin")
        self.assert_description("Aucun triangle. " + BACKGROUND)
        frame = self.find("frame", "Kavoru")
        self.assertIsNotNone(frame, "the main window is a frame named Kavoru")

    def test_2_dialogs_and_their_controls(self):
        cases = [
            ("ctrl+e", ["Choisir l'épaisseur du trait"]),
            ("ctrl+c", ["Rouge", "Vert", "Bleu"]),
            ("ctrl+f", ["Rouge", "Vert", "Bleu"]),
        ]
        for shortcut, sliders in cases:
            with self.subTest(shortcut=shortcut):
                dialog = self.open_dialog(shortcut)
                self.assertEqual(role(dialog), "dialog")
                names = [n.get_name() for n in walk(dialog) if role(n) == "slider"]
                self.assertEqual(names, sliders)
                self.close_dialog(dialog)

    def test_3_draw_rename_and_delete_from_the_keyboard(self):
        # Ctrl-D, then three corners from the centre: (-40, -30), (40, -30), (0, 40).
        self.keys("ctrl+d", *["shift+Left"] * 4, *["shift+Down"] * 3, "space",
                  *["shift+Right"] * 8, "space", *["shift+Up"] * 7, *["shift+Left"] * 4, "Return")
        self.assert_description("1 triangle. Triangle_1\u00a0: rouge 0, vert 0, bleu 0, épaisseur 2. "
                                + BACKGROUND)

        # The management list, named by its label.
        manage = self.open_dialog("ctrl+g")
        self.assertEqual(role(manage), "dialog")
        self.assertIsNotNone(poll(lambda: self.find(None, "Liste des triangles", manage)),
                             'no list named "Liste des triangles"')
        self.close_dialog(manage)

        # Renaming: the menu key over the triangle, "Propriétés" (the first
        # item, which Home picks whether or not the menu opened with it
        # selected), a new name.
        self.keys("shift+Down", "Menu")
        self.wait_for("menu item", "Propriétés")
        self.keys_to_menu("Home", "Return")
        self.assertTrue(poll(self.dialogs), "Propriétés showed no dialog")
        prop = self.dialogs()[0]
        self.assertEqual(role(prop), "dialog")
        self.wait_for(None, "Identifiant des triangles", prop)
        self.assertEqual([n.get_name() for n in walk(prop) if role(n) == "slider"],
                         ["Rouge", "Vert", "Bleu"])
        self.focus_dialog(prop)
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "20", "Toit")
        self.close_dialog(prop, "Return")
        self.assert_description("1 triangle. Toit\u00a0: rouge 0, vert 0, bleu 0, épaisseur 2. " + BACKGROUND)

        # Deleting: the menu key again, its last item.
        self.keys("Menu")
        self.wait_for("menu item", "Supprimer")
        self.keys_to_menu("Up", "Return")
        self.assert_description("Aucun triangle. " + BACKGROUND)


if __name__ == "__main__":
    unittest.main(verbosity=2)
