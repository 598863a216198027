#!/usr/bin/python3
"""The same commit gives the same bytes, whatever the folder, the hour or the time zone.

Copies the source tree twice, into two folders of different names and depths, builds the
Windows files (`scripts/package windows`: Orbelwick.exe, the setup program, the MSI with its
custom action DLL) or the Debian package (`scripts/package deb`) in each, without ccache
(a cache hit would hide a difference), in different time zones and with different umasks,
and compares the files' SHA-256 with each other and with dist/SHA256SUMS. Then checks that
the dates the files carry are the commit's (SOURCE_DATE_EPOCH).

    reproducible_test.py <source root> windows|deb <work folder> [<build-time tools folder>]

The build-time tools (Windows only) are the ones the calling build already has: both trees
use the same, so only what ships is built twice. The first tree is left in
<work folder>/first for signing_test.py.
"""

import datetime
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import unittest
from pathlib import Path

SOURCE, WHAT, WORK = (Path(sys.argv[1]), sys.argv[2], Path(sys.argv[3])) if len(sys.argv) >= 4 else (None,) * 3
HOST_TOOLS = sys.argv[4] if len(sys.argv) >= 5 else None

# The two trees and the surroundings of their builds.
TREES = [
    {"folder": "first/orbelwick", "TZ": "UTC", "umask": 0o022},
    {"folder": "second-tree-elsewhere/src/orbelwick-copy", "TZ": "Pacific/Kiritimati", "umask": 0o002},
]


def copy_tree(source, destination):
    """The files git knows (committed or not, never ignored ones), and the unpacked brotli source."""
    listed = subprocess.run(["git", "-C", str(source), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, check=True).stdout.split(b"\0")
    for name in filter(None, listed):
        relative = Path(os.fsdecode(name))
        origin = source / relative
        if not origin.exists():
            continue  # deleted in the work tree
        target = destination / relative
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(origin, target, follow_symlinks=False)
    brotli = source / "build-deps" / "brotli-src"
    if brotli.is_dir():
        shutil.copytree(brotli, destination / "build-deps" / "brotli-src", symlinks=True)


def build_environment(tree):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("CCACHE_", "ORBELWICK_SIGN_", "CMAKE_")) and k not in ("CFLAGS", "CXXFLAGS", "LDFLAGS")}
    env.update(CCACHE_DISABLE="1", TZ=tree["TZ"], ORBELWICK_JOBS=os.environ.get("ORBELWICK_JOBS", "2"))
    env["SOURCE_DATE_EPOCH"] = subprocess.run([str(SOURCE / "scripts" / "source-date-epoch")], capture_output=True,
                                              text=True, check=True, env={"PATH": os.environ["PATH"]}).stdout.strip()
    if HOST_TOOLS:
        env["ORBELWICK_HOST_TOOLS_DIR"] = HOST_TOOLS
    return env


def read_sums(path):
    sums = {}
    for line in path.read_text().splitlines():
        digest, name = line.split(maxsplit=1)
        sums[name.lstrip("*")] = digest
    return sums


def sha256(path):
    return subprocess.run(["sha256sum", str(path)], capture_output=True, text=True, check=True).stdout.split()[0]


class Reproducible(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dists = []
        for tree in TREES:
            root = WORK / tree["folder"]
            shutil.rmtree(WORK / tree["folder"].split("/")[0], ignore_errors=True)
            copy_tree(SOURCE, root)
            env = build_environment(tree)
            cls.epoch = int(env["SOURCE_DATE_EPOCH"])
            log = WORK / (tree["folder"].split("/")[0] + ".log")
            with open(log, "wb") as output:
                result = subprocess.run([str(root / "scripts" / "package"), WHAT], cwd=root, env=env, stdout=output,
                                        stderr=subprocess.STDOUT, preexec_fn=lambda mask=tree["umask"]: os.umask(mask))
            if result.returncode != 0:
                raise AssertionError(f"scripts/package {WHAT} failed in {root}; see {log}:\n" +
                                     "\n".join(log.read_text(errors="replace").splitlines()[-30:]))
            cls.dists.append(root / "dist")

    def test_both_trees_give_the_same_files(self):
        first, second = (read_sums(dist / "SHA256SUMS") for dist in self.dists)
        expected = {"windows": [r"Orbelwick\.exe", r"Orbelwick_[0-9.]+_x64-setup\.exe", r"Orbelwick_[0-9.]+_x64\.msi"],
                    "deb": [r"orbelwick_[0-9.]+_[a-z0-9]+\.deb"]}[WHAT]
        self.assertEqual(len(first), len(expected), f"SHA256SUMS lists {sorted(first)}")
        for pattern in expected:
            self.assertTrue(any(re.fullmatch(pattern, n) for n in first), f"SHA256SUMS lists no {pattern}: {sorted(first)}")
        # The sums are the files' own.
        for dist in self.dists:
            for name, digest in read_sums(dist / "SHA256SUMS").items():
                self.assertEqual(sha256(dist / name), digest, f"{dist / name} does not match SHA256SUMS")
        differing = sorted(n for n in first if first[n] != second.get(n))
        self.assertEqual(differing, [], f"files differ between {self.dists[0]} and {self.dists[1]}")
        self.assertEqual(first.keys(), second.keys())

    def test_dates_are_the_commits(self):
        dist = self.dists[0]
        if WHAT == "windows":
            import pefile

            exe = pefile.PE(str(dist / "Orbelwick.exe"), fast_load=True)
            self.assertEqual(exe.FILE_HEADER.TimeDateStamp, self.epoch, "the executable's PE time stamp")
            # lld writes no checksum (0, as Microsoft's linker without /RELEASE); one that is there is right.
            self.assertIn(exe.OPTIONAL_HEADER.CheckSum, (0, exe.generate_checksum()), "the executable's PE checksum")
            msi = next(dist.glob("*.msi"))
            summary = subprocess.run(["msiinfo", "suminfo", str(msi)], capture_output=True, text=True, check=True,
                                     env=dict(os.environ, TZ="UTC")).stdout
            expected = datetime.datetime.fromtimestamp(self.epoch, datetime.timezone.utc).replace(tzinfo=None)
            for field in ("Created", "Last saved"):
                value = re.search(rf"(?m)^{field}: (.+)$", summary).group(1).strip()
                self.assertEqual(datetime.datetime.strptime(value, "%a %b %d %H:%M:%S %Y"), expected,
                                 f"the MSI's {field} date")
        else:
            deb = next(dist.glob("*.deb")).read_bytes()
            # The ar archive's own member headers: name, date, owner, group, mode, size.
            self.assertEqual(deb[:8], b"!<arch>\n")
            offset, members = 8, {}
            while offset < len(deb):
                header = deb[offset:offset + 60]
                name, mtime, uid, gid = header[:16].decode().rstrip().rstrip("/"), header[16:28], header[28:34], header[34:40]
                members[name] = (int(mtime), int(uid), int(gid))
                size = int(header[48:58])
                if name.startswith(("control.tar", "data.tar")):
                    with tarfile.open(fileobj=io.BytesIO(deb[offset + 60:offset + 60 + size])) as tar:
                        wrong = [(m.name, m.mtime, m.uid, m.gid) for m in tar.getmembers()
                                 if m.mtime != self.epoch or m.uid != 0 or m.gid != 0]
                        self.assertEqual(wrong, [], f"{name}: members not dated {self.epoch} or not root's")
                offset += 60 + size + size % 2
            self.assertEqual(sorted(members), ["control.tar.xz", "data.tar.xz", "debian-binary"])
            self.assertEqual(set(members.values()), {(self.epoch, 0, 0)}, f"the archive's members: {members}")

if __name__ == "__main__":
    if WHAT not in ("windows", "deb"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main(argv=sys.argv[:1], verbosity=2)
