#!/usr/bin/python3
"""Signing with the certificate IT gives: `scripts/package windows` with a throw-away
certificate authority and a code-signing certificate it issued (made here with openssl).

- `osslsigncode verify`, with that authority as the only trust anchor, passes for
  Orbelwick.exe, the setup program, the uninstaller that a silent install under Wine writes,
  the MSI's custom action DLL (as packed in the MSI), the program packed in the MSI, and the
  MSI itself; against the system's authorities alone the program's signature is not trusted.
- The password never shows in what packaging prints.
- A wrong password stops packaging before anything is built, with a message naming the files.

It packages in the first tree that reproducible_test.py built (so only linking and packing
run again), into a dist folder of its own.

    signing_test.py <packaged source tree> <build-time tools folder> <test runtime DLL> <work folder>
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "windows"))
from wine_session import WineSession  # noqa: E402

ARGS = [Path(a) for a in sys.argv[1:5]]
TREE, HOST_TOOLS, RUNTIME_DLL, WORK = ARGS if len(ARGS) == 4 else [None] * 4
PASSWORD = "quillmont-Pa55/with spaces"


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True, timeout=120)


def make_certificates(folder):
    """A certificate authority and a code-signing certificate it issued, in a PKCS#12 file."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "30",
            "-subj", "/CN=Quillmont Test Authority", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "signer.key", "-out", "signer.csr",
            "-subj", "/CN=Quillmont Schools IT", cwd=folder)
    (folder / "signer.ext").write_text("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                                       "extendedKeyUsage=codeSigning\n")
    openssl("x509", "-req", "-in", "signer.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "signer.pem", "-days", "30", "-extfile", "signer.ext", cwd=folder)
    (folder / "password").write_text(PASSWORD + "\n")
    openssl("pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.pem", "-certfile", "ca.pem",
            "-passout", "file:password", "-out", "signer.p12", cwd=folder)
    (folder / "wrong-password").write_text("not-the-password\n")


def verify(path, anchor=None):
    command = ["osslsigncode", "verify", "-in", str(path)]
    if anchor:
        command += ["-CAfile", str(anchor)]
    result = subprocess.run(command, capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout + result.stderr


class Signing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="signing-", dir=WORK))
        make_certificates(cls.folder)
        cls.dist = cls.folder / "dist"

    def package(self, password_file):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("CCACHE_", "ORBELWICK_SIGN_"))}
        env.update(ORBELWICK_SIGN_PKCS12=str(self.folder / "signer.p12"),
                   ORBELWICK_SIGN_PASSWORD_FILE=str(self.folder / password_file),
                   ORBELWICK_DIST=str(self.dist), ORBELWICK_HOST_TOOLS_DIR=str(HOST_TOOLS),
                   ORBELWICK_JOBS=os.environ.get("ORBELWICK_JOBS", "2"))
        result = subprocess.run([str(TREE / "scripts" / "package"), "windows"], cwd=TREE, env=env,
                                capture_output=True, text=True, timeout=3600)
        return result.returncode, result.stdout + result.stderr

    def test_1_wrong_password_stops_packaging(self):
        status, output = self.package("wrong-password")
        self.assertNotEqual(status, 0, output)
        self.assertRegex(output, r"cannot open .*signer\.p12 \(ORBELWICK_SIGN_PKCS12\) with the password in "
                                 r".*wrong-password \(ORBELWICK_SIGN_PASSWORD_FILE\)")
        self.assertNotIn("not-the-password", output)
        self.assertFalse(self.dist.exists(), "something was packaged")

    def test_2_every_windows_file_is_signed_by_the_certificate_given(self):
        status, output = self.package("password")
        self.assertEqual(status, 0, output)
        self.assertNotIn(PASSWORD, output)
        for secret_part in PASSWORD.split():
            self.assertNotIn(secret_part, output)
        anchor = self.folder / "ca.pem"
        setup = next(self.dist.glob("Orbelwick_*_x64-setup.exe"))
        msi = next(self.dist.glob("Orbelwick_*_x64.msi"))

        # What the MSI packs: its custom action DLL (Binary table) and the program (cabinet).
        packed = self.folder / "msi-contents"
        packed.mkdir()
        with open(packed / "runtime_check.dll", "wb") as dll:
            subprocess.run(["msiinfo", "extract", str(msi), "Binary.RuntimeCheck"], check=True, timeout=60, stdout=dll)
        subprocess.run(["msiextract", "-C", str(packed), str(msi)], check=True, capture_output=True, timeout=60)
        packed_program = next(packed.rglob("Orbelwick.exe"))

        # The uninstaller as a silent install under Wine writes it. The test runtime is
        # registered first, so that setup fetches nothing.
        with WineSession() as session:
            session.install_webview2_runtime(RUNTIME_DLL)
            result = session.wine(str(setup), "/S")
            self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
            installed = next((session.folder / "prefix" / "drive_c" / "users").glob(
                "*/AppData/Local/Programs/Orbelwick"))
            uninstaller = self.folder / "uninstall.exe"
            uninstaller.write_bytes((installed / "uninstall.exe").read_bytes())
            installed_program = (installed / "Orbelwick.exe").read_bytes()
        self.assertEqual(installed_program, (self.dist / "Orbelwick.exe").read_bytes())
        self.assertEqual(packed_program.read_bytes(), (self.dist / "Orbelwick.exe").read_bytes())

        for path in (self.dist / "Orbelwick.exe", setup, uninstaller, packed / "runtime_check.dll", msi):
            with self.subTest(path.name):
                status, report = verify(path, anchor)
                self.assertEqual(status, 0, report)
                self.assertIn("Signature verification: ok", report)
                self.assertRegex(report, r"(?m)Subject: .*CN\s*=\s*Quillmont Schools IT")
                self.assertRegex(report, r"(?m)^Message digest algorithm\s*:\s*SHA256")
        # The authority is what makes the program trusted: the system's alone do not.
        status, report = verify(self.dist / "Orbelwick.exe")
        self.assertNotEqual(status, 0, report)

        # SHA256SUMS holds the signed files.
        sums = dict(reversed(line.split(maxsplit=1)) for line in (self.dist / "SHA256SUMS").read_text().splitlines())
        self.assertEqual(set(sums), {"Orbelwick.exe", setup.name, msi.name})
        self.assertTrue(re.search(r"signed and verified Orbelwick\.exe", output), output)


if __name__ == "__main__":
    if TREE is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main(argv=sys.argv[:1], verbosity=2)
