"""Builds zelo._zelo with the CMake tree this directory belongs to: the library
as a static archive linked into the extension module, so the installed package
needs no libzelo.so. Build from a checkout (offline, Debian's packages):

    /usr/bin/python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation --no-deps ./python
"""
import pathlib
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent.parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(zelo VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release",
                        f"-DZELO_PYTHON={sys.executable}",
                        "-DZELO_BUILD_PYTHON=ON",
                        "-DZELO_BUILD_SHARED=OFF", "-DZELO_BUILD_STATIC=ON",
                        "-DZELO_BUILD_TESTS=OFF", "-DZELO_BUILD_EXAMPLES=OFF",
                        "-DZELO_BUILD_TOOLS=OFF", "-DZELO_INSTALL=OFF"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "zelo_python"], check=True)
        built = next((build / "python" / "zelo").glob("_zelo*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


setup(version=version(),
      packages=["zelo"],
      ext_modules=[Extension("zelo._zelo", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
