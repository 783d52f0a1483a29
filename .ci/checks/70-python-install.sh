#!/usr/bin/env bash
# The Python package installed as a user installs it, offline: a venv over
# Debian's numpy, pip without build isolation, then the package's tests run
# against the installed copy from outside the source tree.
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp" "$src/python/build" "$src/python/zelo.egg-info"' EXIT

/usr/bin/python3 -m venv --system-site-packages "$tmp/venv"
"$tmp/venv/bin/pip" install -q --no-build-isolation --no-deps "$src/python"
cd "$tmp"
"$tmp/venv/bin/python" -c 'import pathlib, zelo; assert pathlib.Path(zelo.__file__).is_relative_to("'"$tmp"'")'
PYTHONDONTWRITEBYTECODE=1 "$tmp/venv/bin/python" -m pytest -q -p no:cacheprovider "$src/python/tests"
