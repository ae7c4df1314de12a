"""The build backend of `pip install .` and `python3 -m build --wheel`: it
configures and builds the module with CMake for the interpreter that runs it
and packs python/tolvane with the compiled extension into a wheel.

It needs nothing from the network or from PyPI, only what CMake needs to build
the module (`scripts/install-deps python`: CMake, a C++20 compiler, Ninja,
pybind11 and the interpreter's headers), so it works in a fresh virtual
environment and with build isolation. The CMake build happens in a temporary
directory; set TOLVANE_PIP_BUILD_DIR to keep it (and reuse it next time).
Only the module is installed: the programs come with `cmake --install` or the
Debian package.
"""
import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
NAME = "tolvane"
SUMMARY = "Co-transcriptional RNA folding in bacterial transcription attenuation"


def _version():
    """The project's version, from the one place that sets it."""
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"project\(\s*tolvane\s+VERSION\s+([0-9.]+)", f.read())
    if not m:
        raise RuntimeError("CMakeLists.txt: no project(tolvane VERSION ...)")
    return m.group(1)


def _tag():
    """The wheel's tag for this interpreter, e.g. cp311-cp311-linux_x86_64."""
    impl = {"cpython": "cp", "pypy": "pp"}.get(sys.implementation.name, "py")
    python = f"{impl}{sys.version_info[0]}{sys.version_info[1]}"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{python}-{python}-{platform}"


def _metadata(version):
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {version}\n"
            f"Summary: {SUMMARY}\nLicense: MIT\nRequires-Python: >=3.8\n"
            "Provides-Extra: pandas\nRequires-Dist: pandas; extra == \"pandas\"\n")


def _run(command, log):
    log.write("+ " + " ".join(command) + "\n")
    log.flush()
    subprocess.run(command, check=True, stdout=log, stderr=subprocess.STDOUT)


def _build(build_dir):
    """Configures and builds the module for this interpreter; returns the
    folder holding the assembled package (build_dir/python/tolvane)."""
    configure = ["cmake", "-S", SOURCE, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                 "-DTOLVANE_TESTS=OFF", "-DTOLVANE_PYTHON=ON",
                 f"-DPython3_EXECUTABLE={sys.executable}"]
    if shutil.which("ninja") and not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        configure += ["-G", "Ninja"]
    # CMake's output goes to standard error, where pip shows it with -v and
    # on failure.
    _run(configure, sys.stderr)
    _run(["cmake", "--build", build_dir, "--target", "_tolvane",
          "--parallel", str(os.cpu_count() or 1)], sys.stderr)
    return os.path.join(build_dir, "python", NAME)


def _record_line(arcname, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{arcname},sha256={digest},{len(data)}"


def _pack(package, wheel_directory, version):
    tag = _tag()
    wheel_name = f"{NAME}-{version}-{tag}.whl"
    info = f"{NAME}-{version}.dist-info"
    files = []
    for name in sorted(os.listdir(package)):
        path = os.path.join(package, name)
        extension = name.startswith("_tolvane.") and name.endswith((".so", ".pyd"))
        if os.path.isfile(path) and (name.endswith(".py") or extension):
            with open(path, "rb") as f:
                files.append((f"{NAME}/{name}", f.read()))
    if not any(arc.startswith(f"{NAME}/_tolvane.") for arc, _ in files):
        raise RuntimeError(f"the build made no extension module in {package}")
    with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
        files.append((f"{info}/LICENSE", f.read()))
    files.append((f"{info}/METADATA", _metadata(version).encode()))
    files.append((f"{info}/WHEEL", (f"Wheel-Version: 1.0\nGenerator: tolvane_backend\n"
                                    f"Root-Is-Purelib: false\nTag: {tag}\n").encode()))
    record = [_record_line(arc, data) for arc, data in files] + [f"{info}/RECORD,,"]
    files.append((f"{info}/RECORD", ("\n".join(record) + "\n").encode()))
    os.makedirs(wheel_directory, exist_ok=True)
    target = os.path.join(wheel_directory, wheel_name)
    tmp = target + ".tmp"
    try:
        with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
            for arc, data in files:
                entry = zipfile.ZipInfo(arc, date_time=(1980, 1, 1, 0, 0, 0))
                entry.external_attr = (0o755 if arc.endswith((".so", ".pyd")) else 0o644) << 16
                entry.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(entry, data)
        os.replace(tmp, target)
    finally:
        if os.path.exists(tmp):
            os.remove(tmp)
    return wheel_name


# PEP 517 hooks

def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    keep = os.environ.get("TOLVANE_PIP_BUILD_DIR")
    if keep:
        return _pack(_build(os.path.abspath(keep)), wheel_directory, version)
    with tempfile.TemporaryDirectory(prefix="tolvane-wheel-") as build_dir:
        return _pack(_build(build_dir), wheel_directory, version)
