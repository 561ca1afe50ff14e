#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the Debian package of a build with cpack, checks its name, contents and dependencies and
# that lintian finds no error in it, then unpacks it into a scratch root and runs the unpacked
# recorder through the whole program: the intro, the NFO from the package's release folder, and
# the greetings, to the program's own exit.
# usage: debian_package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
package="$work/out/vornask_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || { fail "no $(basename "$package"): $(ls "$work/out")"; exit 1; }

contents=$(dpkg-deb -c "$package" | awk '{print $NF}')
for file in usr/bin/vornask usr/bin/vornask-record usr/share/man/man1/vornask.1.gz \
            usr/share/man/man1/vornask-record.1.gz usr/share/applications/vornask.desktop \
            usr/share/icons/hicolor/48x48/apps/vornask.png \
            usr/share/icons/hicolor/256x256/apps/vornask.png usr/share/vornask/VORNASK.NFO \
            usr/share/doc/vornask/copyright usr/share/doc/vornask/THIRD-PARTY-NOTICES \
            usr/share/doc/vornask/changelog.gz; do
  grep -qx "\./$file" <<<"$contents" || fail "the package lacks $file"
done
# Nothing of the build machine's paths: the desktop entry names the installed program.
dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/applications/vornask.desktop |
  grep -qx 'Exec=/usr/bin/vornask /usr/share/vornask' || fail "the desktop entry's Exec line"
depends=$(dpkg-deb -f "$package" Depends)
for library in libsdl2-2.0-0 libadplug-2.3.3-0 libpng16-16 libsamplerate0 libc6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends names no $library: $depends"
done

if command -v lintian >/dev/null; then
  # lintian leaves a folder of its own in TMPDIR.
  TMPDIR=$work lintian --fail-on error --no-tag-display-limit "$package" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v '^running with root' "$work/lintian.log")"
else
  fail "lintian is missing (scripts/setup installs it)"
fi

root="$work/root"
dpkg-deb -x "$package" "$root"
status=0
(cd "$work" && "$root/usr/bin/vornask-record" --dir "$root/usr/share/vornask" \
   --keys "10:space,45:space" --shot end --out "$work/shots" --until 120) \
  >"$work/run.out" 2>"$work/run.err" || status=$?
[ "$status" -eq 0 ] || fail "the unpacked recorder ended with $status: $(cat "$work/run.err")"
[ ! -s "$work/run.err" ] || fail "the unpacked recorder said: $(cat "$work/run.err")"
grep -q '^exit 0 after' "$work/run.out" || fail "the run did not end by the program: $(cat "$work/run.out")"
[ -s "$work/shots/shot-end.png" ] || fail "no shot of the screen the program left"

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$package") built, checked by lintian, unpacked and run through the program"
