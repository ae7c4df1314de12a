"""sitedir.py PREFIX: prints the directory under PREFIX where this interpreter
looks for packages (for /usr on Debian /usr/lib/python3/dist-packages, for
/usr/local /usr/local/lib/python3.X/dist-packages, for ~/.local the user site
directory). When it looks in none under PREFIX, prints the standard
PREFIX/lib/python3.X/site-packages and says on standard error to add it to
PYTHONPATH."""
import os
import site
import sys
import sysconfig


def main(prefix):
    prefix = os.path.abspath(prefix)
    candidates = list(sys.path)
    try:
        candidates.append(site.getusersitepackages())
    except AttributeError:
        pass
    for path in candidates:
        if not path:
            continue
        path = os.path.abspath(path)
        rel = os.path.relpath(path, prefix)
        if rel.startswith("lib") and not rel.startswith("..") and \
                os.path.basename(path) in ("site-packages", "dist-packages"):
            return path
    standard = sysconfig.get_path("platlib", "posix_prefix",
                                  vars={"base": prefix, "platbase": prefix})
    sys.stderr.write(f"note: {sys.executable} does not search {standard}; "
                     f"add it to PYTHONPATH to import tolvane\n")
    return standard


if __name__ == "__main__":
    print(main(sys.argv[1]))
