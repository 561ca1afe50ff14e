#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a C or C++ source of the tree is not laid out as the repository's .clang-format
# writes it, naming each place; `clang-format -i FILE` mends one.
set -euo pipefail
cd "${1:?usage: check_format.sh SOURCE_DIR}"
if ! command -v clang-format >/dev/null; then
  echo "check_format: clang-format is not installed (Debian's clang-format; scripts/setup installs it)" >&2
  exit 1
fi
mapfile -d '' files < <(find pc program host data tools tests bench -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "check_format: the files above differ from .clang-format's layout: clang-format -i FILE" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files as .clang-format lays them out"
