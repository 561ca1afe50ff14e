#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the build into a temporary prefix whose path needs quoting (a space in it) and checks
# what a desktop finds there: both programs running, the desktop entry valid by
# desktop-file-validate and its command playing the installed release folder, the icon at each
# size, the licence and the third-party notices, and manual pages that format without warnings,
# name every option and exit status of the --help texts and, as --version does, the notices.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/a prefix"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

for program in vornask vornask-record; do
  [ -x "$prefix/bin/$program" ] || fail "no $program in bin"
  version=$("$prefix/bin/$program" --version)
  grep -q "^$program " <<<"$version" || fail "$program --version: $version"
  grep -q "GPL-2.0-or-later" <<<"$version" || fail "$program --version names no licence"
  grep -q "THIRD-PARTY-NOTICES" <<<"$version" || fail "$program --version names no notices"
done
cmp -s "$source/VORNASK.NFO" "$prefix/share/vornask/VORNASK.NFO" || fail "release folder's NFO"
for file in LICENSE THIRD-PARTY-NOTICES; do
  cmp -s "$source/$file" "$prefix/share/doc/vornask/$file" || fail "no $file in share/doc/vornask"
done

for size in 48 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vornask.png"
  [ "$(identify -format '%m %wx%h %[channels]' "$icon" 2>/dev/null)" = "PNG ${size}x${size} srgba" ] ||
    fail "icon $size: $(identify -format '%m %wx%h %[channels]' "$icon" 2>&1)"
done

entry="$prefix/share/applications/vornask.desktop"
if ! validation=$(desktop-file-validate "$entry" 2>&1) || [ -n "$validation" ]; then
  fail "desktop-file-validate: $validation"
fi
grep -qx "Icon=vornask" "$entry" || fail "the entry's icon is not vornask"
# The Exec line's two arguments, unquoted as a desktop would: the string's escapes first, then
# the double quotes and their backslashes.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/\\\\/\\/g')
mapfile -t arguments < <(python3 -c 'import shlex, sys; print("\n".join(shlex.split(sys.argv[1])))' "$exec_line")
[ "${#arguments[@]}" -eq 2 ] || fail "Exec has ${#arguments[@]} arguments: $exec_line"
[ "${arguments[0]:-}" = "$prefix/bin/vornask" ] || fail "Exec runs ${arguments[0]:-nothing}"
[ -f "${arguments[1]:-}/VORNASK.NFO" ] || fail "Exec plays ${arguments[1]:-nothing}, no NFO there"
# The entry's command itself, off screen for two seconds: it takes the folder and finds the NFO
# there (nothing on stderr about skipping it), and ends on SIGTERM with its documented status.
if [ "${#arguments[@]}" -eq 2 ]; then
  status=0
  errors=$(cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    timeout --preserve-status -s TERM 2 "${arguments[@]}" 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 143 ] || fail "the entry's command ended with $status: $errors"
  [ -z "$errors" ] || fail "the entry's command said: $errors"
fi

for program in vornask vornask-record; do
  page="$prefix/share/man/man1/$program.1.gz"
  [ -f "$page" ] || { fail "no manual page for $program"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || true
  [ -z "$warnings" ] || fail "$program.1: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  for option in $("$prefix/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$text" || fail "$program.1 does not name $option"
  done
  grep -q "THIRD-PARTY-NOTICES" <<<"$text" || fail "$program.1 names no third-party notices"
  statuses=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$text")
  for status in $("$prefix/bin/$program" --help | sed -n '/^Exit status/,$p' |
                  grep -o '\b[0-9]\+\b' | sort -u); do
    grep -qw -- "$status" <<<"$statuses" || fail "$program.1 lists no exit status $status"
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "installed and checked under $prefix"
