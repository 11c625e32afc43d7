"""The build backend of `pip install .`: configures and builds the module korvex with this
checkout's CMake files for the interpreter that runs the build, and puts it in a wheel.

It needs nothing beyond the standard library, CMake, a compiler and pybind11's CMake files
(Debian's pybind11-dev), so pip needs no network. Configuration settings (pip's
--config-settings): build-dir=PATH builds in that folder, which is kept (by default a temporary
one); an existing build tree configured for the same interpreter is only brought up to date.
"""

import base64
import hashlib
import os
import re
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

_top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _version():
    with open(os.path.join(_top, "CMakeLists.txt")) as cmake:
        found = re.search(r"project\(\s*korvex\s+VERSION\s+([0-9.]+)", cmake.read())
    if not found:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


def _tag():
    python = "cp%d%d" % sys.version_info[:2]
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return "%s-%s-%s" % (python, python, platform)


def _build_module(build_dir):
    """Builds the module in build_dir (configured first unless it is already) and returns the
    path of the built file."""
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        configure = ["cmake", "-S", _top, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                     "-DKORVEX_TESTS=OFF", "-DKORVEX_MAN_PAGES=OFF", "-DKORVEX_MPI=OFF",
                     "-DPython3_EXECUTABLE=" + sys.executable]
        try:
            import pybind11  # Debian's python3-pybind11 knows where its CMake files are
            configure.append("-Dpybind11_DIR=" + pybind11.get_cmake_dir())
        except ImportError:
            pass
        subprocess.run(configure, check=True, stdout=sys.stderr)
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    subprocess.run(["cmake", "--build", build_dir, "--target", "korvex_module", "-j", jobs],
                   check=True, stdout=sys.stderr)
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    folder = os.path.join(build_dir, "python")
    if os.path.exists(os.path.join(folder, "korvex" + suffix)):
        return os.path.join(folder, "korvex" + suffix)
    raise RuntimeError("the build made no module in " + folder)


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d\n" % (name, digest, len(data))


def _write_wheel(wheel_directory, module):
    version = _version()
    info = "korvex-%s.dist-info" % version
    files = {}
    with open(module, "rb") as built:
        files[os.path.basename(module)] = built.read()
    files[info + "/METADATA"] = (
        "Metadata-Version: 2.1\nName: korvex\nVersion: %s\n"
        "Summary: Maximal (mu, gamma)-quasi-cliques around query vertices of large graphs\n"
        "License: Apache-2.0\n" % version).encode()
    files[info + "/WHEEL"] = ("Wheel-Version: 1.0\nGenerator: korvex pip_build\n"
                              "Root-Is-Purelib: false\nTag: %s\n" % _tag()).encode()
    name = "korvex-%s-%s.whl" % (version, _tag())
    record = "".join(_record_line(path, data) for path, data in files.items())
    record += info + "/RECORD,,\n"
    with zipfile.ZipFile(os.path.join(wheel_directory, name), "w", zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files.items():
            wheel.writestr(path, data)
        wheel.writestr(info + "/RECORD", record)
    return name


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    build_dir = (config_settings or {}).get("build-dir")
    if build_dir:
        return _write_wheel(wheel_directory, _build_module(os.path.abspath(build_dir)))
    with tempfile.TemporaryDirectory(prefix="korvex-build-") as temporary:
        return _write_wheel(wheel_directory, _build_module(temporary))
