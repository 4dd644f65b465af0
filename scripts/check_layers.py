#!/usr/bin/env python3
"""Keeps the layers in order: no layer reaches a higher one.

The layers and their links come from the CMakeLists.txt under src/ (zq_layer
and target_link_libraries ... PUBLIC); a layer is the folder of its
CMakeLists.txt, which may be a part of a subsystem's folder
(src/reports/viewer), and owns the files of its folder that no deeper layer
owns. A layer sees itself and every layer it links, directly or through
another.

  check_layers.py includes [SOURCE_DIR]
      Fails on an #include "LAYER/..." of a layer the including layer does
      not see. Every build runs it before compiling a layer (cmake/zq.cmake),
      so such an include fails the build; checking the text keeps the
      compile commands as they are, so ccache's results stay valid.

  check_layers.py calls [SOURCE_DIR]
      Fails on a call by name (call_function, call_if_registered,
      call_if_there) from a layer to a routine that only layers it does not
      see register. Such a call compiles and links, and only fails, or
      silently does something else, when the higher layer is missing. A call
      that must stay is listed in layer_call_exceptions.txt beside this
      script, one "LAYER NAME reason" a line; an entry no call needs any more
      is reported too, so the list stays true. The test command runs it
      (CTest test layer_calls).
"""
import pathlib
import re
import sys

LAYER_RE = re.compile(r"zq_layer\(\s*(zq_\w+)\s+\S+([^)]*)\)")
LINK_RE = re.compile(r"target_link_libraries\(\s*(zq_\w+)\s+PUBLIC([^)]*)\)")
# A row of a registration table: the name, then a lambda or a routine
# (possibly made by a call, "nil(USUARIOS)"), not a value.
ROW_RE = re.compile(r'\{\s*"([A-Z_][A-Z0-9_]*)"\s*,\s*(?:\[|[A-Za-z_][\w<>]*(?:\([^()]*\))?\s*\})')
ONE_RE = re.compile(r'register_function\(\s*"([A-Z_][A-Z0-9_]*)"')
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([A-Za-z_0-9/]+)/[^/"]+"', re.M)
CALL_RE = re.compile(r'\b(?:call_function|call_if_registered|call_if_there)\(\s*"([A-Za-z_][A-Za-z0-9_]*)"')


def read_layers(src):
    """{layer folder: the layer folders it sees (links, transitively)}"""
    direct = {}
    folders = {}
    for cmake in sorted(src.rglob("CMakeLists.txt")):
        text = cmake.read_text(encoding="latin-1")
        for m in LAYER_RE.finditer(text):
            folders[m.group(1)] = cmake.parent.relative_to(src).as_posix()
            direct.setdefault(m.group(1), set()).update(re.findall(r"zq_\w+", m.group(2)))
        for m in LINK_RE.finditer(text):
            direct.setdefault(m.group(1), set()).update(re.findall(r"zq_\w+", m.group(2)))

    def below(target, seen):
        for dep in direct.get(target, ()):
            if dep in folders and dep not in seen:
                seen.add(dep)
                below(dep, seen)
        return seen

    return {folders[t]: {folders[d] for d in below(t, set())} for t in folders}


def owner(folder, layers):
    """The layer that owns a folder (relative to src/): the deepest layer
    folder it lies in, or None."""
    parts = folder.split("/")
    for n in range(len(parts), 0, -1):
        if "/".join(parts[:n]) in layers:
            return "/".join(parts[:n])
    return None


def sources(src, layer, layers):
    for path in sorted((src / layer).rglob("*")):
        if path.suffix in (".cpp", ".h") and owner(path.parent.relative_to(src).as_posix(), layers) == layer:
            yield path, path.read_text(encoding="latin-1")


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def report(faults, summary):
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} {summary}")
        return 1
    return 0


def check_includes(root, src, layers):
    faults = []
    for layer, visible in sorted(layers.items()):
        for path, text in sources(src, layer, layers):
            for m in INCLUDE_RE.finditer(text):
                other = owner(m.group(1), layers)
                if other and other != layer and other not in visible:
                    faults.append(f"{path.relative_to(root)}:{line_of(text, m.start())}: {layer} includes a header "
                                  f"of {other}, a layer it does not link")
    return report(faults, "include(s) go up the layers; include only headers of the layers this one links")


def read_exceptions(path):
    allowed = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 2)
        if len(parts) < 3:
            sys.exit(f"{path}:{number}: an exception needs a layer, a name and a reason")
        allowed[(parts[0], parts[1].upper())] = number
    return allowed


def check_calls(root, src, layers):
    owners = {}  # routine name -> {layer: first place it is registered}
    for layer in layers:
        for path, text in sources(src, layer, layers):
            if "register_function" not in text:
                continue
            for regex in (ROW_RE, ONE_RE):
                for m in regex.finditer(text):
                    place = f"{path.relative_to(root)}:{line_of(text, m.start())}"
                    owners.setdefault(m.group(1), {}).setdefault(layer, place)
    exceptions_file = pathlib.Path(__file__).resolve().parent / "layer_call_exceptions.txt"
    allowed = read_exceptions(exceptions_file)
    used = set()
    faults = []
    for layer, visible in sorted(layers.items()):
        for path, text in sources(src, layer, layers):
            for m in CALL_RE.finditer(text):
                name = m.group(1).upper()
                registered_in = owners.get(name, {})
                if not registered_in or layer in registered_in or visible & registered_in.keys():
                    continue
                if (layer, name) in allowed:
                    used.add((layer, name))
                    continue
                higher = sorted(registered_in)
                faults.append(f"{path.relative_to(root)}:{line_of(text, m.start())}: {layer} calls {name} by name, "
                              f"which {', '.join(higher)} registers ({registered_in[higher[0]]}) and {layer} "
                              f"does not link")
    for key, number in sorted(allowed.items(), key=lambda kv: kv[1]):
        if key not in used:
            faults.append(f"{exceptions_file.name}:{number}: no call of {key[1]} from {key[0]} needs this exception "
                          f"any more")
    return report(faults, f"call(s) by name go up the layers; call the routine directly from a layer that links "
                          f"its owner, move the routine down, or list the call with its reason in "
                          f"{exceptions_file.name}")


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("includes", "calls"):
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else pathlib.Path(__file__).resolve().parent.parent)
    src = root / "src"
    layers = read_layers(src)
    check = check_includes if sys.argv[1] == "includes" else check_calls
    return check(root, src, layers)


if __name__ == "__main__":
    sys.exit(main())
