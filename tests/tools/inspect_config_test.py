#!/usr/bin/python3
"""orbelwick-inspect config and window-description, run as a maintainer runs them.

Usage: inspect_config_test.py PATH_TO_ORBELWICK_INSPECT
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = None

# The window-description keys in their order, written out here independently of the code.
KEYS = """label create url userAgent dragDropEnabled center x y width height minWidth minHeight
maxWidth maxHeight preventOverflow resizable maximizable minimizable closable title fullscreen
focus focusable transparent maximized visible decorations alwaysOnBottom alwaysOnTop
visibleOnAllWorkspaces contentProtected skipTaskbar windowClassname theme titleBarStyle
trafficLightPosition hiddenTitle acceptFirstMouse tabbingIdentifier additionalBrowserArgs shadow
windowEffects incognito parent proxyUrl zoomHotkeysEnabled browserExtensionsEnabled useHttpsScheme
devtools backgroundColor backgroundThrottling javascriptDisabled allowLinkPreview
disableInputAccessoryView dataDirectory dataStoreIdentifier scrollBarStyle activityName
createdByActivityName requestedBySceneIdentifier generalAutofillEnabled""".split()
NO_ALIAS = {"label", "create", "url", "center", "x", "y", "width", "height", "resizable",
            "maximizable", "minimizable", "closable", "title", "fullscreen", "focus", "focusable",
            "transparent", "maximized", "visible", "decorations", "windowClassname", "theme",
            "shadow", "incognito", "parent", "devtools"}


def kebab(key):
    return "".join("-" + c.lower() if c.isupper() else c for c in key)


ALL_TEXTS = []
for _key in KEYS:
    ALL_TEXTS.append(_key)
    if _key not in NO_ALIAS:
        ALL_TEXTS.append(kebab(_key))
    if _key == "disableInputAccessoryView":
        ALL_TEXTS.append("disable_input_accessory_view")

HEX_LENGTH = ("Invalid hex color length, must be either 3, 6 or 8, for example: "
              "#fff, #ffffff, or #ffffffff")


def run(*args, stdin=""):
    return subprocess.run([TOOL, *args], input=stdin.encode(), capture_output=True, timeout=30)


def describe(description):
    text = description if isinstance(description, str) else json.dumps(description)
    return run("window-description", "-", stdin=text)


class Config(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        result = run("config")
        assert result.returncode == 0, result.stderr
        cls.out = json.loads(result.stdout)

    def test_main_window_has_all_61_keys_in_order(self):
        windows = self.out["config"]["app"]["windows"]
        self.assertEqual(len(windows), 1)
        self.assertEqual(list(windows[0].keys()), KEYS)
        main = windows[0]
        self.assertEqual(main["label"], "main")
        self.assertEqual(main["title"], "Orbelwick")
        self.assertEqual(main["url"], "index.html")
        self.assertEqual((main["width"], main["height"]), (800, 600))
        self.assertIs(main["create"], True)
        self.assertIs(main["zoomHotkeysEnabled"], False)
        self.assertIs(main["dragDropEnabled"], True)
        self.assertIsNone(main["dataDirectory"])
        self.assertIsNone(main["additionalBrowserArgs"])
        self.assertIsNone(main["proxyUrl"])

    def test_configuration_values(self):
        config = self.out["config"]
        self.assertEqual(config["identity"], {"productName": "Orbelwick", "version": "0.1.0",
                                              "identifier": "com.orbelwick.app"})
        self.assertEqual(config["build"]["devUrl"], "http://localhost:9002/")
        self.assertEqual(config["build"]["frontendDist"], "../out")
        self.assertIsNone(config["build"]["features"])
        self.assertEqual(config["build"]["additionalWatchFolders"], [])
        security = config["app"]["security"]
        self.assertIsNone(security["csp"])
        self.assertIs(security["freezePrototype"], False)
        self.assertEqual(security["pattern"], {"use": "brownfield"})
        self.assertIsNone(config["app"]["trayIcon"])
        self.assertIs(config["app"]["withGlobalApi"], False)
        packaging = config["packaging"]
        self.assertEqual(packaging["icon"], ["icons/32x32.png", "icons/128x128.png",
                                             "icons/128x128@2x.png", "icons/icon.icns",
                                             "icons/icon.ico"])
        self.assertEqual(packaging["windows"]["webviewInstallMode"],
                         {"type": "downloadBootstrapper", "silent": True})
        self.assertIsNone(packaging["windows"]["webviewFixedRuntimePath"])
        self.assertEqual(packaging["macOS"]["minimumSystemVersion"], "10.13")
        self.assertEqual(packaging["iOS"]["minimumSystemVersion"], "14.0")
        self.assertEqual(packaging["android"]["minSdkVersion"], 24)
        self.assertEqual(packaging["linux"]["rpm"]["release"], "1")
        self.assertEqual(config["plugins"], {})

    def test_package_info_and_app_origin(self):
        self.assertEqual(self.out["packageInfo"], {"name": "Orbelwick", "version": "0.1.0",
                                                   "authors": "you", "description": "A Morva App",
                                                   "packageName": "app"})
        self.assertEqual(self.out["appOrigin"], {"windows": "http://orbelwick.localhost",
                                                 "linux": "orbelwick://localhost"})

    def test_output_is_stable(self):
        self.assertEqual(run("config").stdout, run("config").stdout)


class WindowDescription(unittest.TestCase):
    def test_unknown_key_exits_1_listing_every_key(self):
        result = describe({"title": "x", "foo": 1})
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        expected = "unknown field `foo`, expected one of " + ", ".join(f"`{t}`" for t in ALL_TEXTS)
        self.assertEqual(len(ALL_TEXTS), 97)
        self.assertEqual(result.stderr.decode().rstrip("\n"), expected)

    def test_resolved_record(self):
        result = describe({"user-agent": "UA", "x": 5, "theme": "DARK",
                           "background-color": "#abc", "url": "orbelwick://localhost/a"})
        self.assertEqual(result.returncode, 0, result.stderr)
        out = json.loads(result.stdout)
        self.assertEqual(out["userAgent"], "UA")
        self.assertEqual(out["x"], 5)
        self.assertIsNone(out["y"])
        self.assertEqual(out["theme"], "dark")
        self.assertEqual(out["backgroundColor"], "#aabbccff")
        self.assertEqual(out["title"], "Morva App")
        self.assertEqual(out["url"], "orbelwick://localhost/a")

    def test_errors_exit_1_with_the_message(self):
        cases = [
            ({"userAgent": "a", "user-agent": "b"}, "duplicate field `userAgent`"),
            ('{"title": "a", "title": "b"}', "duplicate field `title`"),
            ({"backgroundColor": "#12345"}, HEX_LENGTH),
            ({"width": "wide"}, 'invalid value for `width`: expected a number, found string "wide"'),
            ([1, 2], "a window description must be a JSON object, found array"),
        ]
        for description, message in cases:
            with self.subTest(description=description):
                result = describe(description)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode().rstrip("\n"), message)

    def test_invalid_json_exits_1(self):
        result = describe('{"title": ')
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.decode().startswith("invalid JSON: "), result.stderr)

    def test_reads_a_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "window.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump({"always-on-top": True}, f)
            result = run("window-description", path)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIs(json.loads(result.stdout)["alwaysOnTop"], True)
            missing = run("window-description", os.path.join(folder, "missing.json"))
            self.assertEqual(missing.returncode, 1)
            self.assertIn(b"cannot read", missing.stderr)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main(verbosity=2)
