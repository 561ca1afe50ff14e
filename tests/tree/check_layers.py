#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails on an #include that crosses the layers: reads ARCHITECTURE.md's table of allowed includes
# and checks every include of every source in the folders the table names.
import pathlib
import re
import sys

TABLE_HEADING = "### Allowed includes"
SOURCE_SUFFIXES = {".cpp", ".h", ".c", ".in"}
# The folders whose every file must lie in some row of the table, so that no new folder escapes.
LAYERED_ROOTS = ("pc", "program", "host", "data")
INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)')
CODE = re.compile(r"`([^`]+)`")


def read_table(architecture):
    """Returns {folder: set of folders it may include} from the rows under TABLE_HEADING."""
    lines = architecture.read_text(encoding="utf-8").splitlines()
    try:
        start = lines.index(TABLE_HEADING)
    except ValueError:
        sys.exit(f"check_layers: {architecture} has no '{TABLE_HEADING}' section")
    rules = {}
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        if not line.startswith("|") or set(line) <= set("|- "):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 3:
            sys.exit(f"check_layers: a row of the table has {len(cells)} cells, not 3: {line}")
        folders = CODE.findall(cells[0])
        if not folders:
            continue  # the heading row
        allowed = set(CODE.findall(cells[2]))
        for folder in folders:
            rules[folder] = allowed
    if not rules:
        sys.exit(f"check_layers: the table under '{TABLE_HEADING}' in {architecture} has no rows")
    return rules


def owner(path, folders):
    """The longest folder of the table that `path` lies in: the folder itself, a file below it,
    or a file named after it (pc/build_machine for pc/build_machine.h)."""
    best = None
    for folder in folders:
        if (path == folder or path.startswith(folder + "/") or
                path.split(".", 1)[0] == folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    rules = read_table(root / "ARCHITECTURE.md")
    faults = []
    for top in LAYERED_ROOTS:
        for file in sorted((root / top).rglob("*")):
            if not file.is_file() or file.suffix not in SOURCE_SUFFIXES:
                continue
            relative = file.relative_to(root).as_posix()
            layer = owner(relative, rules)
            if layer is None:
                faults.append(f"{relative}: lies in no folder of ARCHITECTURE.md's table")
                continue
            text = file.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quoted, angled = match.groups()
                included = quoted or angled
                beside = (file.parent / included).resolve()
                if quoted and "/" not in included and beside.exists():
                    included = beside.relative_to(root).as_posix()
                target = owner(included, rules)
                # <...> is a system or library header unless it names a folder of the table.
                if target == layer or target in rules[layer] or (angled and target is None):
                    continue
                where = f"`{target}`" if target else "no folder of the table"
                may = ", ".join(f"`{folder}`" for folder in sorted(rules[layer])) or "nothing"
                written = f'"{quoted}"' if quoted else f"<{angled}>"
                faults.append(f"{relative}:{number}: includes {written}, of {where}; "
                              f"ARCHITECTURE.md lets `{layer}` include {may}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check_layers: {len(faults)} fault(s) against ARCHITECTURE.md's table", file=sys.stderr)
        return 1
    print(f"check_layers: the includes of {len(rules)} folders keep to ARCHITECTURE.md's table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
