"""The Python shown in docs/python.md is what the package does."""
import doctest
import pathlib
import re

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


PAGE = ROOT / "docs/python.md"
FIRST_EXAMPLE = "At a glance"  # the section whose example is a whole program


def python_blocks(text):
    return re.findall(r"\n```python\n(.*?)\n```\n", text, re.S)


def sections(text):
    """The page cut at its second-level headings: {heading: text}."""
    parts = re.split(r"^## (.*)$", text, flags=re.M)
    return dict(zip(parts[1::2], parts[2::2]))


def test_first_example_runs(capsys):
    blocks = python_blocks(sections(PAGE.read_text())[FIRST_EXAMPLE])
    assert blocks
    for block in blocks:
        exec(compile(block, str(PAGE), "exec"), {})
    out = capsys.readouterr().out
    assert "0.666666665" in out


def test_excerpts_are_the_scripts():
    # every other block of the page is lines of one of the scripts it shows
    scripts = [(ROOT / name).read_text().splitlines() for name in ("docs/python_fir.py", "docs/python_dask.py")]
    blocks = [block for heading, text in sections(PAGE.read_text()).items() if heading != FIRST_EXAMPLE
              for block in python_blocks(text)]
    assert len(blocks) >= 2
    for block in blocks:
        lines = block.splitlines()
        assert any(all(line in script for line in lines) for script in scripts), block


def test_sessions():
    failures, tried = doctest.testfile(str(PAGE), module_relative=False)
    assert tried > 0 and failures == 0
