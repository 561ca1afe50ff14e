#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails on a writable global of the program library that ProgramStateBlocks does not list: a
# checkpoint copies only the listed globals, so one left out would come back stale after a seek.
# Fails too on any call of the host's allocator from the program: a frame of the program's stack
# that owned heap memory would, restored by a seek, own memory freed since. (The program's heap
# is DOS's, inside the PC's memory.)
# Usage: check_program_globals.py LIBRARY SOURCE_FOLDER
import pathlib
import re
import subprocess
import sys

library, sources = sys.argv[1], pathlib.Path(sys.argv[2])

listed = set()
for path in sources.rglob("*.cpp"):
    listed.update(re.findall(r"\bStateBlock\(\s*\w+\s*,\s*(\w+)\s*\)", path.read_text()))

symbols = subprocess.run(["nm", "--format=sysv", "--defined-only", "-C", library],
                         check=True, capture_output=True, text=True).stdout
faults = []
for line in symbols.splitlines():
    fields = [field.strip() for field in line.split("|")]
    if len(fields) < 7:
        continue
    name, section = fields[0], fields[6]
    writable = re.match(r"\.(t?bss|t?data)", section) and not section.startswith(".data.rel.ro")
    # The C++ runtime's pointer to its exception personality is the compiler's, not state, and
    # so are the sanitizers' and the fuzzer's data (reserved names, "__..."), in their builds.
    if not writable or name.startswith("DW.ref.") or name.startswith("__"):
        continue
    if name.startswith("guard variable for "):
        faults.append(f"{name[len('guard variable for '):]}: a static inside a function "
                      "(make it a listed global)")
        continue
    if name.split("::")[-1] not in listed:
        faults.append(f"{name}: a writable global that ProgramStateBlocks does not list")

allocators = {"operator new", "operator new[]", "operator delete", "operator delete[]",
              "malloc", "calloc", "realloc", "free", "aligned_alloc", "posix_memalign"}
undefined = subprocess.run(["nm", "--undefined-only", "-C", library],
                           check=True, capture_output=True, text=True).stdout
allocations = sorted({line.split(" U ")[-1].strip() for line in undefined.splitlines()
                      if line.split(" U ")[-1].strip().split("(")[0] in allocators})

for fault in sorted(set(faults)):
    print(fault)
for name in allocations:
    print(f"{name}: the program calls the host's allocator")
if faults:
    print(f"check_program_globals: {len(set(faults))} global(s) left out of the checkpoint")
if allocations:
    print(f"check_program_globals: {len(allocations)} call(s) of the host's allocator")
if faults or allocations:
    sys.exit(1)
