#!/usr/bin/python3
"""Windows that pages open, closing that ends the program, history over the program's own
failure page, and the leave prompt on runtimes 101 to 114: the program under Wine against the
test runtime.

- A window that a script of the hosted site opens is the program's own (a web view of ours
  under the request's deferral, with its settings before the hand-over), so its navigations
  to loopback are refused; WM_CLOSE on the main window then closes it too, through its own
  leave prompt, and the program ends with status 0.
- Seven clicks that each open a window leave at most five page windows in the family, the
  first of them the size its window.open asked for.
- A window the hosted site opens on its own origin that goes on to another site shows the
  bar naming that site; its button closes that window alone.
- Back after a page that failed and then loaded by itself lands on a site page, never on the
  stale "can't reach" page; with the DevTools protocol turned off by policy (its calls fail in
  their answer) the keys still go back.
- On a runtime that goes on with a navigation without waiting for the leave prompt's answer,
  "Stay" keeps the page and what the user typed into it.

    page_windows_test.py <Orbelwick.exe> <test runtime DLL> <start page index.html> <hosted host>
                         [<artifacts folder>]
"""

import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import webview2_test as layer  # noqa: E402  (the same arguments; its helpers and constants)
from webview2_test import (HOSTED, LOOPBACK, LOOPBACK_PORT, bar_pixels, keys_to, other_window,  # noqa: E402
                           run_program, wait_record)
from wine_session import wait_for  # noqa: E402


def setUpModule():
    layer.setUpModule()


def tearDownModule():
    layer.tearDownModule()


def session():
    return layer.SESSION


def answer_prompt(besides, *keys, screenshot=None):
    """Answers the program's dialog (a window titled as the program other than `besides`)
    with `keys`; returns it, or None when none came."""
    dialog = other_window("^Orbelwick$", besides)
    if dialog:
        wait_for(lambda: False, 0.5)
        if screenshot:
            session().screenshot(layer.ARTIFACTS / screenshot)
        keys_to(dialog, *keys)
    return dialog


class RecordTest(unittest.TestCase):
    def values(self, name):
        return [value for key, value in self.record if key == name]

    def index(self, name, value):
        return self.record.index((name, value))


class PageWindows(RecordTest):
    @classmethod
    def setUpClass(cls):
        steps = [
            f"network {HOSTED}/login http:200",
            f"network {HOSTED}/report http:200",
            # The hosted page opens a window of its site within the user's click.
            f"location {HOSTED}/login",
            "until loaded 1",
            f"new-window {HOSTED}/report user",
            "until popup_loaded",
            f"in-popup location {LOOPBACK}",
            f"in-popup location http://127.0.0.1:{LOOPBACK_PORT}/",
            "in-popup leave-handler ask",
            "wait go-close",
            "close main",
        ]
        cls.prompt = None
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact)

    @classmethod
    def interact(cls, folder):
        """The user closes the main window and leaves the page-opened window's page when asked."""
        wait_record(folder, "waiting", "go-close", timeout=180)
        windows = session().windows_named("^Orbelwick$")
        (folder / "go-close").write_text("")
        cls.prompt = answer_prompt(windows, "alt+l", screenshot="webview2-page-window-leave-prompt.png")

    def test_the_program_ends_with_0_when_its_own_window_closes(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.stderr, b"")
        # The main window went first, then the window its page had opened, after its page's
        # leave prompt.
        self.assertIsNotNone(self.prompt, "the page-opened window's leave prompt was not shown")
        self.assertEqual(self.values("popup_leave_prompt"), ["leave"])
        closed = [i for i, entry in enumerate(self.record) if entry == ("controller", "closed with its window")]
        self.assertEqual(len(closed), 2)
        self.assertLess(self.index("step", "close main"), closed[0])
        self.assertLess(closed[0], self.index("popup_leave_prompt", "leave"))
        self.assertLess(self.index("popup_leave_prompt", "leave"), closed[1])

    def test_a_script_opened_window_of_the_site_is_the_programs_own(self):
        self.assertIn(f"{HOSTED}/report hosted", self.values("new_window"))
        self.assertNotIn(f"{HOSTED}/report runtime-popup", self.values("new_window"))
        self.assertEqual(self.values("popup_loaded"), [f"{HOSTED}/report 200 scripts=1"])
        # Its settings were made before the hand-over: the program's own dialogs and menu.
        self.assertEqual(self.values("popup_settings_at_hand_over"),
                         ["AreDefaultScriptDialogsEnabled 0 AreDefaultContextMenusEnabled 1"])
        self.assertEqual(self.values("late_setting"), [])

    def test_its_navigations_to_loopback_are_refused(self):
        cancelled = self.values("popup_navigation_cancelled")
        self.assertIn(f"{LOOPBACK} new-document", cancelled)
        self.assertIn(f"http://127.0.0.1:{LOOPBACK_PORT}/ new-document", cancelled)
        requests = self.values("request")
        self.assertFalse([r for r in requests if f":{LOOPBACK_PORT}" in r], requests)


class AWindowOnEveryClick(RecordTest):
    """The hosted page opens a window of its site on each of seven clicks 1.3 s apart, the first
    asking for 500 x 400: the family holds at most its five page windows, as on Linux, and the
    first is the size it asked for."""

    family_cap = 5

    @classmethod
    def setUpClass(cls):
        steps = [
            f"network {HOSTED}/login http:200",
            f"network {HOSTED}/report http:200",
            f"location {HOSTED}/login",
            "until loaded 1",
            f"new-window {HOSTED}/report user width=500,height=400",
        ]
        for _ in range(6):
            steps += ["pause 1300", f"new-window {HOSTED}/report user"]
        steps += [f"until popup_loaded {cls.family_cap}", "wait go-close", "close main"]
        cls.sizes = []
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact)

    @classmethod
    def interact(cls, folder):
        """The client areas of every window of the program, then the user closes the main one."""
        wait_record(folder, "waiting", "go-close", timeout=180)
        for window in session().windows_named("^Orbelwick"):
            client = session().x("xwininfo", "-id", str(window), "-children")
            cls.sizes.append({(int(w), int(h)) for w, h in re.findall(r"(\d+)x(\d+)\+", client)}
                             | {tuple(session().geometry(window)[2:])})
        (folder / "go-close").write_text("")

    def test_the_family_holds_at_most_five_page_windows(self):
        opened = self.values("new_window")
        self.assertEqual(opened, [f"{HOSTED}/report hosted"] * self.family_cap
                         + [f"{HOSTED}/report refused"] * 2)
        self.assertEqual(len(self.sizes), 1 + self.family_cap, self.sizes)

    def test_the_first_is_the_size_it_asked_for(self):
        self.assertEqual(len([s for s in self.sizes if (500, 400) in s]), 1, self.sizes)

    def test_they_close_with_the_main_window_and_the_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)
        closed = [entry for entry in self.record if entry == ("controller", "closed with its window")]
        self.assertEqual(len(closed), 1 + self.family_cap)


class PageWindowOnAnotherSite(RecordTest):
    """The hosted login page opens a sign-in window of its own site within the user's click,
    and the site sends that window on to another site (a redirect of its first page): the
    window shows the bar and is titled "Orbelwick — example.org"; the bar's button closes that
    window, and only that one; the main window, on the hosted page, shows no bar, stays, and
    the program ends with 0 when it closes."""

    @classmethod
    def setUpClass(cls):
        steps = [
            f"network {HOSTED}/login http:200",
            f"network {HOSTED}/sign-in redirect:https://example.org/authorize",
            "network https://example.org/authorize http:200",
            f"location {HOSTED}/login",
            "until loaded 1",
            f"new-window {HOSTED}/sign-in user",
            "until popup_loaded",
            "wait go-close",
            "close",
        ]
        cls.seen = {}
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact)

    @classmethod
    def interact(cls, folder):
        """The user presses the bar's button in the sign-in window."""
        seen = cls.seen
        wait_record(folder, "popup_loaded", timeout=180)
        main = session().windows_named("^Orbelwick$")
        seen["main"] = main
        sign_in = other_window("^Orbelwick — example\\.org$", main)
        seen["titled"] = sign_in is not None
        if sign_in:
            wait_for(lambda: False, 0.5)
            session().screenshot(layer.ARTIFACTS / "webview2-page-window-site-bar.png")
            seen["bar"] = bar_pixels(session().capture(sign_in))
            _, _, width, _ = session().geometry(sign_in)
            session().click(sign_in, width - 60, 16)
            seen["closed"] = bool(wait_for(lambda: sign_in not in session().windows_named("^Orbelwick"), 60))
            # Some time for anything else the button might have closed.
            wait_for(lambda: False, 1.5)
            seen["main_after"] = session().windows_named("^Orbelwick$")
            # Read once the sign-in window, which lay over it, is gone.
            seen["main_bar"] = bar_pixels(session().capture(main[0])) if main else None
        (folder / "go-close").write_text("")

    def test_the_window_on_another_site_shows_the_bar_and_its_button_closes_only_it(self):
        self.assertEqual(self.values("new_window"), [f"{HOSTED}/sign-in hosted"])
        self.assertEqual(self.values("popup_loaded"), ["https://example.org/authorize 200 scripts=1"])
        self.assertEqual(len(self.seen.get("main", [])), 1, self.seen)
        self.assertTrue(self.seen.get("titled"), "the sign-in window is not titled with the other site's host")
        self.assertGreater(self.seen.get("bar", 0), 1000, "no bar over the other site's page")
        self.assertEqual(self.seen.get("main_bar"), 0, "the hosted page shows the bar")
        self.assertTrue(self.seen.get("closed"), "the bar's button did not close the sign-in window")
        self.assertEqual(self.seen.get("main_after"), self.seen["main"], "the main window went with it")
        # Closed through its close flow, before the user closed the main window.
        closed = [i for i, entry in enumerate(self.record) if entry == ("controller", "closed with its window")]
        self.assertEqual(len(closed), 2)
        self.assertLess(closed[0], self.index("step", "close"))

    def test_the_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.stderr, b"")


class BackAfterARecoveredFailure(RecordTest):
    @classmethod
    def setUpClass(cls):
        steps = [
            f"network {HOSTED}/login http:200",
            # The first request cannot connect; the program's own retry gets an answer.
            f"network {HOSTED}/report fail:12 http:200",
            f"location {HOSTED}/login",
            f"location {HOSTED}/report",
            "until loaded 3",
            "context-menu page",
            "choose &Back",
            "until history_entry",
            "devtools-policy off",
            "wait go-back-key",
            "until history_back",
            "close",
        ]
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact)

    @classmethod
    def interact(cls, folder):
        """Alt+Left once the DevTools protocol is off."""
        wait_record(folder, "waiting", "go-back-key", timeout=180)
        window = session().windows_named("^Orbelwick$")[0]
        (folder / "go-back-key").write_text("")
        keys_to(window, "alt+Left")

    def test_program_ends_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)

    def test_the_page_failed_and_then_loaded_by_itself(self):
        self.assertEqual(self.values("loaded")[:3], [f"{HOSTED}/login 200 scripts=1",
                                                     f"{HOSTED}/report failed:12 scripts=1",
                                                     f"{HOSTED}/report 200 scripts=1"])
        self.assertEqual(len(self.values("navigate_to_string")), 1)

    def test_back_passes_over_the_failure_page_to_a_site_page(self):
        self.assertIn("page &Back,separator,&Reload,&Print…", self.values("context_menu"))
        entries = self.values("history_entry")
        self.assertEqual(len(entries), 1, entries)
        self.assertTrue(entries[0].startswith(HOSTED), entries)

    def test_the_keys_go_back_when_the_protocol_fails_in_its_answer(self):
        self.assertIn("Page.getNavigationHistory", self.values("devtools_refused"))
        self.assertEqual(self.values("history_back"), [f"{HOSTED}/login"])


class LeavePromptOnRuntimesBefore115(RecordTest):
    @classmethod
    def setUpClass(cls):
        steps = [
            "option runtime-before-115",
            f"network {HOSTED}/roster http:200",
            f"location {HOSTED}/roster",
            "type Room 12 absent",
            "leave-handler ask",
            "close",
            "wait go-stayed",
            "form",
            "close",
        ]
        cls.stayed_open = None
        cls.status, cls.stderr, cls.record, cls.folder = run_program(steps, during=cls.interact)

    @classmethod
    def interact(cls, folder):
        """Stays when first asked (Enter), leaves the second time."""
        wait_record(folder, "step", "close", timeout=180)
        window = session().windows_named("^Orbelwick$")[0]
        if answer_prompt([window], "Return"):
            wait_record(folder, "leave_prompt", "stay")
        # Past the time a page has to answer a close request.
        wait_for(lambda: False, layer.page_close_answer_limit_s + 1)
        cls.stayed_open = window in session().windows_named("^Orbelwick$")
        (folder / "go-stayed").write_text("")
        answer_prompt([window], "alt+l")

    def test_stay_keeps_the_window_and_the_typed_form(self):
        self.assertTrue(self.stayed_open)
        self.assertEqual(self.values("leave_prompt"), ["stay", "leave"])
        # The runtime went on with the navigation under the prompt; the program cancelled it.
        self.assertEqual(self.values("form"), ["kept Room 12 absent"])
        self.assertLess(self.index("form", "kept Room 12 absent"), self.index("controller", "closed with its window"))

    def test_leave_ends_the_program_with_0(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertEqual(self.stderr, b"")


if __name__ == "__main__":
    if layer.HOSTED_HOST is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main(argv=sys.argv[:1], verbosity=2)
