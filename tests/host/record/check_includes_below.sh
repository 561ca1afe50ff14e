#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# host/record by job: no file includes a header of a folder above its own (the run's own files
# sit at the top; each job's folder reaches down or across, never back up).
set -euo pipefail
root=$1
faults=0
while IFS= read -r file; do
  folder=$(dirname "${file#"$root"/}")
  while IFS= read -r included; do
    case "$folder/" in
      "$(dirname "$included")/"?*)
        echo "${file#"$root"/}: includes \"$included\", of a folder above its own"
        faults=$((faults + 1))
        ;;
    esac
  done < <(sed -n 's/^#include "\(host\/record\/[^"]*\)".*/\1/p' "$file")
done < <(find "$root/host/record" -name '*.h' -o -name '*.cpp')
[ "$faults" -eq 0 ] || { echo "check_includes_below: $faults include(s) back up"; exit 1; }
