#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every tracked file that can hold a comment starts with the project's SPDX line: on its first
# line, or on its second after a #! or <!doctype line. Checked first on a small repository
# made here (a file without the line must be named, one with it not), then on the source tree.
# usage: check_spdx_lines.sh SOURCE_DIR      exit status 77 (skipped) outside a git checkout
set -euo pipefail
source=$1
command -v git >/dev/null && git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "not a git checkout: nothing to check"; exit 77; }

# Formats with no comment syntax, and the licence texts themselves.
exempt() {
  case $1 in
    *.md | *.json | LICENSE | THIRD-PARTY-NOTICES | VORNASK.NFO) return 0 ;;
    install/debian/changelog.in | install/debian/copyright) return 0 ;;
    tests/program/nfo/nfo_reader_corpus/*) return 0 ;;  # fuzz inputs, raw bytes
  esac
  return 1
}

# Prints each tracked file of the checkout $1 that lacks the line.
files_without_line() {
  local file first line
  while IFS= read -r -d '' file; do
    exempt "$file" && continue
    [ -f "$1/$file" ] || continue  # deleted in the work tree, not yet committed
    { IFS= read -r first || true; IFS= read -r line || true; } <"$1/$file"
    case $first in '#!'* | '<!doctype'* | '<!DOCTYPE'*) ;; *) line=$first ;; esac
    [[ $line =~ ^[^[:alnum:]]*\ SPDX-License-Identifier:\ GPL-2\.0-or-later([[:space:]]|\*/|-->)*$ ]] ||
      echo "$file"
  done < <(git -C "$1" ls-files -z)
}

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
git -C "$fixture" init -q
printf '// SPDX-License-Identifier: GPL-2.0-or-later\nint a;\n' >"$fixture/good.cpp"
printf '#!/bin/sh\n# SPDX-License-Identifier: GPL-2.0-or-later\n' >"$fixture/good.sh"
printf '<!-- SPDX-License-Identifier: GPL-2.0-or-later -->\n' >"$fixture/good.html"
printf '// a file for something\nint b;\n' >"$fixture/missing.cpp"
printf '#!/bin/sh\necho\n# SPDX-License-Identifier: GPL-2.0-or-later\n' >"$fixture/late.sh"
printf '# SPDX-License-Identifier: MIT\n' >"$fixture/other.cmake"
printf '# notes\n' >"$fixture/notes.md"
git -C "$fixture" add .
expected=$'late.sh\nmissing.cpp\nother.cmake'
found=$(files_without_line "$fixture" | sort)
if [ "$found" != "$expected" ]; then
  echo "the check itself is wrong: on the fixture it named [$found], not [$expected]" >&2
  exit 1
fi

missing=$(files_without_line "$source")
if [ -n "$missing" ]; then
  echo "these files lack the line '<comment> SPDX-License-Identifier: GPL-2.0-or-later' at the" >&2
  echo "top (the first line, or the second after a #! line):" >&2
  echo "$missing" >&2
  exit 1
fi
echo "every tracked source file and script has its SPDX line"
