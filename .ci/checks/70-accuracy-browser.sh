#!/usr/bin/env bash
# The accuracy page of zelo-calc rendered by headless Chromium: every plot
# laid out and drawn (tools/tests/check_accuracy_browser.py).
set -euo pipefail
cmake --preset release >/dev/null
cmake --build --preset release --target zelo-calc
python3 tools/tests/check_accuracy_browser.py build/release/tools/zelo-calc build/accuracy-browser
