#!/usr/bin/python3
"""The Windows build's assembly wrapper (cmake/mingw64/pe-assembly-wrapper).

    pe_assembly_wrapper_test.py <wrapper> <g++> <nm>

What it does to GCC's assembly, case by case, and, through the cross compiler, that two files
sharing a literal link to an executable holding it once, with every function at an even
address.
"""

import importlib.machinery
import importlib.util
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

WRAPPER = Path(sys.argv[1])
COMPILER = sys.argv[2]
NM = sys.argv[3]
del sys.argv[1:4]


def load_wrapper():
    loader = importlib.machinery.SourceFileLoader("pe_assembly_wrapper", str(WRAPPER))
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


TIDY = load_wrapper().tidy


def tidied(text):
    return "\n".join(TIDY(text.strip("\n").split("\n")))


class Tidy(unittest.TestCase):
    def test_cases(self):
        literal = '\t.ascii "basic_string::append\\0"'
        pooled = re.compile(r"__pooled_string_[0-9a-f]{20}")
        cases = [
            ("a code section is aligned to 2 bytes, other sections are left",
             '\t.section\t.text$f,"x"\n\t.section .rdata,"dr"\n\t.section\t.data$g,"w"',
             '\t.section\t.text$f,"x1"\n\t.section .rdata,"dr"\n\t.section\t.data$g,"w"'),
            ("a literal moves to a section of its own, with its alignment, and its uses follow",
             '\t.section .rdata,"dr"\n\t.align 2\n.LC1:\n' + literal + '\n.LC10:\n\t.long 7\n'
             '\t.section\t.text$f,"x"\n\tleaq\t.LC1(%rip), %rcx\n\tleaq\t.LC10(%rip), %rdx',
             '\t.section .rdata,"dr"\n\t.section\t.rdata$P,"dr0"\n\t.linkonce discard\n\t.globl\tP\n'
             '\t.align 2\nP:\n' + literal + '\n\t.section .rdata,"dr"\n.LC10:\n\t.long 7\n'
             '\t.section\t.text$f,"x1"\n\tleaq\tP(%rip), %rcx\n\tleaq\t.LC10(%rip), %rdx'),
            ("the zeros after a literal that fills a longer array move with it",
             '\t.section .rdata,"dr"\n.LC1:\n' + literal + '\n\t.space 19\n\t.text',
             '\t.section .rdata,"dr"\n\t.section\t.rdata$P,"dr0"\n\t.linkonce discard\n\t.globl\tP\n'
             'P:\n' + literal + '\n\t.space 19\n\t.section .rdata,"dr"\n\t.text'),
            ("text followed by other data under one label is left",
             '\t.section .rdata,"dr"\n.LC4:\n' + literal + '\n\t.long 7\n\t.text',
             '\t.section .rdata,"dr"\n.LC4:\n' + literal + '\n\t.long 7\n\t.text'),
            ("a label outside .rdata is left",
             '\t.section\t.rdata$_ZTS1A,"dr"\n.LC2:\n' + literal + '\n\t.data\n.LC3:\n' + literal,
             '\t.section\t.rdata$_ZTS1A,"dr"\n.LC2:\n' + literal + '\n\t.data\n.LC3:\n' + literal),
        ]
        for name, before, after in cases:
            with self.subTest(name):
                self.assertEqual(pooled.sub("P", tidied(before)), after)

    def test_names_follow_bytes_and_alignment(self):
        def symbols(text):
            return re.findall(r"^(__pooled_string_\w+):$", tidied(text), re.MULTILINE)

        one = symbols('\t.section .rdata,"dr"\n.LC0:\n\t.ascii "x\\0"\n.LC1:\n\t.ascii "y\\0"')
        again = symbols('\t.section .rdata,"dr"\n.LC7:\n\t.ascii "x\\0"')
        aligned = symbols('\t.section .rdata,"dr"\n\t.align 2\n.LC0:\n\t.ascii "x\\0"')
        self.assertEqual(len(set(one)), 2)
        self.assertEqual(again, one[:1], "equal bytes in another file: the same section")
        self.assertNotEqual(aligned, one[:1], "another alignment: another section")


class Link(unittest.TestCase):
    def test_two_files_keep_one_literal_and_even_functions(self):
        sources = {
            "a.cpp": 'struct A { const char* name(); };\nconst char* A::name() { return "pooled literal"; }\n',
            "b.cpp": 'struct A { const char* name(); };\nconst char* other() { return "pooled literal"; }\n'
                     'int main() { return A().name() == other() ? 0 : 1; }\n',
        }
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            objects = []
            for name, text in sources.items():
                (folder / name).write_text(text)
                objects.append(str(folder / (name + ".obj")))
                subprocess.run([COMPILER, "-Oz", "-ffunction-sections", "-fdata-sections", "-wrapper", str(WRAPPER),
                                "-c", str(folder / name), "-o", objects[-1]], check=True)
            exe = folder / "a.exe"
            subprocess.run([COMPILER, "-static", "-Wl,--gc-sections", "-Wl,-Map," + str(folder / "map"), *objects,
                            "-o", str(exe)], check=True)
            self.assertEqual(exe.read_bytes().count(b"pooled literal\0"), 1)
            symbols = subprocess.run([NM, str(exe)], check=True,
                                     capture_output=True, text=True).stdout
            functions = re.findall(r"^([0-9a-f]+) T (_ZN1A4nameEv|_Z5otherv|main)$", symbols, re.MULTILINE)
            self.assertEqual(len(functions), 3, symbols)
            for address, name in functions:
                self.assertEqual(int(address, 16) % 2, 0, name)


if __name__ == "__main__":
    unittest.main()
