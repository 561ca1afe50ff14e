#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built song as a file, played once through by AdPlug's own command-line player: it loads,
# lasts one loop of about 77 s, and its first minute is at desktop level without clipping.
set -euo pipefail
module=$1
if ! command -v adplay >/dev/null || ! command -v sox >/dev/null; then
  echo "adplay or sox missing: skipped"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
adplay -o -O disk -d "$scratch/song.wav" --stereo --16bit -e nuked "$module" >/dev/null
length=$(soxi -D "$scratch/song.wav")
stats=$(sox "$scratch/song.wav" -n trim 0 60 remix 1 stats 2>&1)
rms=$(awk '/RMS lev dB/ {print $4}' <<<"$stats")
peak=$(awk '/Pk lev dB/ {print $4}' <<<"$stats")
echo "length ${length} s, first minute RMS ${rms} dBFS, peak ${peak} dBFS"
awk -v seconds="$length" -v rms="$rms" -v peak="$peak" 'BEGIN {
  if (seconds < 70 || seconds > 85) { print "one loop should last about 77 s"; exit 1 }
  if (rms < -20 || rms > -12) { print "the level should be -20 to -12 dBFS RMS"; exit 1 }
  if (peak >= -0.1) { print "the first minute clips"; exit 1 }
}'
