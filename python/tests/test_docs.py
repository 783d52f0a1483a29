"""The Python shown in README.md and docs/python.md is what the package does."""
import doctest
import pathlib
import re

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


def python_blocks(path):
    return re.findall(r"\n```python\n(.*?)\n```\n", path.read_text(), re.S)


def test_readme_example_runs(capsys):
    blocks = python_blocks(ROOT / "README.md")
    assert blocks
    for block in blocks:
        exec(compile(block, "README.md", "exec"), {})
    out = capsys.readouterr().out
    assert "0.666666665" in out


def test_fir_excerpt_is_the_script():
    script = (ROOT / "docs/python_fir.py").read_text().splitlines()
    for block in python_blocks(ROOT / "docs/python.md"):
        for line in block.splitlines():
            assert line in script, line


def test_sessions():
    failures, tried = doctest.testfile(str(ROOT / "docs/python.md"), module_relative=False)
    assert tried > 0 and failures == 0
