#!/usr/bin/env python3
"""The documents a user reads do what they say.

README.md, CHANGELOG.md and docs/*.md:
- every relative link names an existing file, and a link's #anchor a heading
  of the page it names (GitHub's anchors); every table row has its header's cells;
- the README starts with the two one-line commands, and .ci/run runs the
  second one as it stands;
- every command the pages show in a code block has a rule below, and passes
  it: zelo-calc, registry.py and the Python one-liner run here (a zelo-calc
  transcript must print what the page shows); presets, targets and scripts
  must exist; what takes minutes or installs is left to the CI check named.

Run as check_docs.py SOURCE_DIR [--calc ZELO_CALC] [--python-dir DIR].
"""
import argparse
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


# ------------------------------------------------------------------ Markdown

FENCE = re.compile(r"^(```|~~~)")


def prose_lines(text):
    """(line number, line) outside fenced and indented code blocks."""
    in_fence = in_indented = False
    prev_blank = True
    for n, line in enumerate(text.split("\n"), 1):
        blank = line.strip() == ""
        if FENCE.match(line):
            in_fence = not in_fence
        elif not in_fence:
            in_indented = line.startswith("    ") and (prev_blank or in_indented) or (blank and in_indented)
            if not in_indented:
                yield n, line
        prev_blank = blank


def heading_anchors(text):
    """The anchors GitHub gives a page's headings: the heading's text as it
    renders, lower case, without punctuation but '-' and '_', blanks as '-';
    a repeated anchor gets -1, -2, ..."""
    seen = {}
    anchors = set()
    for _, line in prose_lines(text):
        m = re.match(r"^#{1,6} +(.*?) *#* *$", line)
        if not m:
            continue
        t = m.group(1)
        t = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", t)  # links render as their text
        t = t.replace("`", "").replace("*", "")
        slug = re.sub(r"[^\w\- ]", "", t.lower()).replace(" ", "-")
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        anchors.add(slug if n == 0 else f"{slug}-{n}")
    return anchors


LINK = re.compile(r"(?<!\!)\[[^\]]*\]\(([^)\s]+)\)|!\[[^\]]*\]\(([^)\s]+)\)")


def check_links(root, page):
    text = page.read_text(encoding="utf-8")
    where = page.relative_to(root)
    for n, line in prose_lines(text):
        line = re.sub(r"`[^`]*`", "", line)  # no links inside inline code
        for m in LINK.finditer(line):
            target = m.group(1) or m.group(2)
            if re.match(r"^[a-z]+:", target):
                continue  # an absolute address
            path, _, anchor = target.partition("#")
            dest = (page.parent / path).resolve() if path else page
            if not dest.exists():
                fail(f"{where}:{n}", f"link to {target}: no such file")
                continue
            if not str(dest).startswith(str(root.resolve())):
                fail(f"{where}:{n}", f"link to {target} leaves the repository")
            if anchor:
                if dest.suffix != ".md":
                    fail(f"{where}:{n}", f"link to {target}: an anchor in a file that is not Markdown")
                elif anchor not in heading_anchors(dest.read_text(encoding="utf-8")):
                    fail(f"{where}:{n}", f"link to {target}: {dest.name} has no heading with that anchor")


def check_tables(root, page):
    """Every row of a table has its header's cells: a bar that is not
    escaped splits a cell, inside backticks too."""
    where = page.relative_to(root)
    cells = None
    for n, line in prose_lines(page.read_text(encoding="utf-8")):
        if not line.startswith("|"):
            cells = None
            continue
        count = len(re.findall(r"(?<!\\)\|", line.strip())) - 1
        if cells is None:
            cells = count
        elif count != cells:
            fail(f"{where}:{n}", f"a table row of {count} cells under a header of {cells}")


def code_blocks(text):
    """(line number, lines) of every indented or shell-fenced code block."""
    lines = text.split("\n")
    i = 0
    prev_blank = True
    while i < len(lines):
        line = lines[i]
        m = FENCE.match(line)
        if m:
            lang = line[3:].strip()
            j = i + 1
            while j < len(lines) and not lines[j].startswith(m.group(1)):
                j += 1
            if lang in ("sh", "bash", "console", "shell"):
                yield i + 2, lines[i + 1:j]
            i, prev_blank = j + 1, False
            continue
        if line.startswith("    ") and prev_blank:
            j = i
            while j < len(lines) and (lines[j].startswith("    ") or lines[j].strip() == ""):
                j += 1
            block = [l[4:] for l in lines[i:j]]
            while block and not block[-1].strip():
                block.pop()
            yield i + 1, block
            i, prev_blank = j, True
            continue
        prev_blank = line.strip() == ""
        i += 1


# ------------------------------------------------------------------ commands

# A block is a command block when its first word is a program: a path, or one
# of these. Any other indented block is output or code shown as text.
PROGRAMS = {"cmake", "ctest", "cc", "c++", "make", "mkdir", "pip", "python3", "{"}


def is_command_block(block):
    first = block[0].split()[0] if block and block[0].split() else ""
    if first == "$":
        return True
    first = first.split("=", 1)[-1] if re.match(r"^[A-Z_]+=", first) else first
    return first in PROGRAMS or "/" in first


def commands(block):
    """The block's commands, each with the output a transcript shows for it
    (None where the block shows none)."""
    out = []
    transcript = block[0].startswith("$ ")
    i = 0
    while i < len(block):
        line = block[i]
        if transcript:
            if not line.startswith("$ "):
                i += 1
                continue
            cmd = line[2:]
            j = i + 1
            while j < len(block) and not block[j].startswith("$ "):
                j += 1
            shown = block[i + 1:j]
            while shown and not shown[-1].strip():
                shown.pop()
            out.append((cmd, shown))
            i = j
            continue
        cmd = line
        while cmd.rstrip().endswith("\\") and i + 1 < len(block):
            i += 1
            cmd = cmd.rstrip()[:-1] + " " + block[i].strip()
        cmd = re.sub(r"\s+#.*$", "", cmd).strip()
        if cmd:
            out.append((cmd, None))
        i += 1
    return out


def split_chain(cmd):
    """A command line's simple commands: split at && and ;, outside quotes."""
    parts, cur, quote = [], "", None
    i = 0
    while i < len(cmd):
        c = cmd[i]
        if quote:
            quote = None if c == quote else quote
        elif c in "'\"":
            quote = c
        elif cmd.startswith("&&", i) or c == ";":
            parts.append(cur.strip())
            cur = ""
            i += 2 if c == "&" else 1
            continue
        cur += c
        i += 1
    parts.append(cur.strip())
    # a group { a; b; } > file: its commands, without the braces
    parts = [re.sub(r"^\{\s*", "", p) for p in parts]
    return [p for p in parts if p and not p.startswith("}")]


def same_output(shown, got):
    """A transcript's lines against the program's: a shown line '...' (after
    its indent) stands for any number of lines."""
    got = got.rstrip("\n").split("\n")
    pattern = "".join(
        r"(?:[^\n]*\n)*?" if l.strip().startswith("...") else re.escape(l) + r"\n" for l in shown)
    return re.fullmatch(pattern, "\n".join(got) + "\n") is not None


class Checker:
    def __init__(self, root, calc, python_dir):
        self.root = root
        self.calc = calc
        self.python_dir = python_dir
        presets = json.loads((root / "CMakePresets.json").read_text())
        self.presets = {kind: {p["name"]: p for p in presets.get(kind, [])}
                        for kind in ("configurePresets", "buildPresets", "workflowPresets")}
        targets = set()
        for f in root.rglob("CMakeLists.txt"):
            if "build" in f.relative_to(root).parts[:1]:
                continue
            targets |= set(re.findall(r"add_(?:executable|library|custom_target)\(\s*([\w.+-]+)", f.read_text()))
        self.targets = targets

    def run(self, where, argv, shown, env=None):
        try:
            p = subprocess.run(argv, capture_output=True, text=True, timeout=60, env=env, cwd=self.root)
        except subprocess.TimeoutExpired:
            fail(where, f"{shlex.join(argv)} did not finish in 60 s")
            return
        if p.returncode != 0:
            fail(where, f"{shlex.join(argv)} exited with {p.returncode}: {p.stderr.strip()[:300]}")
        elif shown is not None and not same_output(shown, p.stdout):
            fail(where, f"{shlex.join(argv)} prints something else than the page shows:\n{p.stdout}")

    def preset(self, where, kind, name):
        if name not in self.presets[kind] or self.presets[kind][name].get("hidden"):
            fail(where, f"no {kind[:-7]} preset '{name}'")

    def target(self, where, name):
        if name not in self.targets:
            fail(where, f"no target '{name}'")

    def binary(self, where, path):
        """build/PRESET/...: the preset exists, the program is a target."""
        parts = pathlib.PurePosixPath(path).parts
        if parts[0] == "build" and len(parts) > 1:
            self.preset(where, "configurePresets", parts[1])
        self.target(where, parts[-1])

    def script(self, where, path):
        f = self.root / path
        if not (f.is_file() and os.access(f, os.X_OK)):
            fail(where, f"{path} is not an executable file")

    def ci_check(self, where, name, needle):
        f = self.root / ".ci" / "checks" / name
        if not f.is_file() or needle not in f.read_text():
            fail(where, f"left to .ci/checks/{name}, which does not run '{needle}'")

    def check(self, where, cmd, shown):
        if shown is not None and len(split_chain(cmd)) != 1:
            fail(where, "a transcript shows one command per prompt")
        for simple in split_chain(cmd):
            self.check_simple(where, simple, shown)

    def check_simple(self, where, cmd, shown):
        try:
            argv = shlex.split(cmd)
        except ValueError as e:
            fail(where, f"cannot read '{cmd}': {e}")
            return
        env = dict(os.environ)
        while argv and re.match(r"^[A-Z_]+=", argv[0]):
            k, v = argv.pop(0).split("=", 1)
            env[k] = v
        prog, args = argv[0], argv[1:]

        def opt(name):
            return args[args.index(name) + 1] if name in args and args.index(name) + 1 < len(args) else None

        if prog == "cmake" and args[:1] == ["--preset"]:
            self.preset(where, "configurePresets", args[1])
        elif prog == "cmake" and args[:1] == ["--workflow"]:
            self.preset(where, "workflowPresets", opt("--preset"))
        elif prog == "cmake" and args[:1] == ["--build"]:
            if opt("--build") == "--preset" or args[1] == "--preset":
                self.preset(where, "buildPresets", opt("--preset"))
            else:
                self.preset(where, "configurePresets", pathlib.PurePosixPath(args[1]).name)
            if opt("--target"):
                self.target(where, opt("--target"))
        elif prog == "cmake" and args[:1] == ["--install"]:
            self.preset(where, "configurePresets", pathlib.PurePosixPath(args[1]).name)
            self.ci_check(where, "20-consumers.sh", "cmake --install")
        elif prog.endswith("/tools/zelo-calc"):
            self.binary(where, prog)
            if self.calc:
                self.run(where, [self.calc] + args, shown)
        elif prog.endswith("/tools/zelo-sweep"):
            self.binary(where, prog)  # runs for most of an hour; ctest runs a reduced sweep
        elif prog == "tools/registry.py":
            self.run(where, [sys.executable, str(self.root / prog)] + args, shown)
        elif prog == "/usr/bin/python3" and args[:1] == ["-c"]:
            if self.python_dir:
                env["PYTHONPATH"] = str(self.python_dir)
                self.run(where, [prog] + args, shown, env)
        elif prog == "/usr/bin/python3" and args[:1] == ["docs/python_dask.py"]:
            # minutes on 10^8 records and a cluster of worker processes
            self.ci_check(where, "75-python-dask.sh", args[0])
        elif prog == "/usr/bin/python3" and args[:2] == ["-m", "venv"] or prog == "venv/bin/pip":
            self.ci_check(where, "70-python-install.sh", prog.split("/")[-1] if prog.startswith("venv") else "-m venv")
        elif prog == "cc" and "pkg-config" in cmd:
            self.ci_check(where, "20-consumers.sh", "pkg-config --cflags")
        elif prog == "cat":
            for f in args:
                if not (self.root / f).is_file():
                    fail(where, f"cat {f}: no such file")
        elif prog == "mkdir":
            pass
        elif prog.startswith("build/fuzz/") or prog == "./zelo_golden" or prog.startswith("build/bench/"):
            self.binary(where, prog)  # a long run, or one on another machine
        elif prog.startswith(("tools/", "bench/", ".ci/")):
            self.script(where, prog)  # builds presets or runs emulators for minutes
        else:
            fail(where, f"no rule for the command '{cmd}': add one to tests/check_docs.py")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("--calc")
    ap.add_argument("--python-dir")
    a = ap.parse_args()
    root = pathlib.Path(a.source).resolve()
    pages = [root / "README.md", root / "CHANGELOG.md"] + sorted((root / "docs").glob("*.md"))

    readme = (root / "README.md").read_text(encoding="utf-8").split("\n")
    two = readme[:3]
    if not (two[0].startswith("    ") and two[1].startswith("    ") and two[2] == ""):
        fail("README.md:1", "does not start with two one-line commands")
    elif "\n" + two[1].strip() + "\n" not in (root / ".ci" / "run").read_text():
        fail("README.md:2", ".ci/run does not run the second command as the README writes it")

    checker = Checker(root, a.calc, a.python_dir)
    ran = 0
    for page in pages:
        if not page.exists():
            fail(page.name, "missing")
            continue
        check_links(root, page)
        check_tables(root, page)
        for n, block in code_blocks(page.read_text(encoding="utf-8")):
            if not is_command_block(block):
                continue
            for cmd, shown in commands(block):
                checker.check(f"{page.relative_to(root)}:{n}", cmd, shown)
                ran += 1
    for f in failures:
        print("FAIL:", f)
    print(f"{len(pages)} pages, {ran} commands: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
