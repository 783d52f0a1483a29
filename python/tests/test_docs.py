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


def test_excerpts_are_the_scripts():
    # every block of docs/python.md is lines of one of the scripts it shows
    scripts = [(ROOT / name).read_text().splitlines() for name in ("docs/python_fir.py", "docs/python_dask.py")]
    blocks = python_blocks(ROOT / "docs/python.md")
    assert len(blocks) >= 2
    for block in blocks:
        lines = block.splitlines()
        assert any(all(line in script for line in lines) for script in scripts), block


def test_sessions():
    failures, tried = doctest.testfile(str(ROOT / "docs/python.md"), module_relative=False)
    assert tried > 0 and failures == 0
