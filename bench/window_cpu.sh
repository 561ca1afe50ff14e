#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window host's cost in real time: runs vornask under Xvfb with SDL's dummy sound for 20 s of
# wall time and reports its CPU time (all threads, user and system) as a share of the wall time,
# for the whole run and for the part after the start-up screen, when the intro and its music run.
# usage: bench/window_cpu.sh [BUILD_DIR]   (default: build; VORNASK_BENCH_SECONDS changes the 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
binary=$(realpath "$build_dir/host/window/vornask")
seconds=${VORNASK_BENCH_SECONDS:-20}
settle_seconds=5  # the credit line and the fade take about two seconds; the intro runs by then
command -v Xvfb >/dev/null || { echo "window_cpu: Xvfb is not installed (scripts/setup)" >&2; exit 1; }
[ -x "$binary" ] || { echo "window_cpu: no $binary; build first" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
window_pid=""
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"
[ "$display" != ":" ] || { echo "window_cpu: Xvfb did not start" >&2; exit 1; }

# CPU ticks of a process, all its threads, user and system.
cpu_ticks() {
  [ -r "/proc/$1/stat" ] || { echo "window_cpu: vornask ended before the measurement did" >&2; exit 1; }
  awk '{print $14 + $15}' "/proc/$1/stat"
}
ticks_per_second=$(getconf CLK_TCK)

(cd "$work" && DISPLAY=$display SDL_AUDIODRIVER=dummy exec "$binary") &
window_pid=$!
start=$(date +%s.%N)
sleep "$settle_seconds"
settled=$(date +%s.%N)
settled_ticks=$(cpu_ticks "$window_pid")
sleep "$((seconds - settle_seconds))"
end=$(date +%s.%N)
end_ticks=$(cpu_ticks "$window_pid")
kill -TERM "$window_pid"  # SDL takes it as a quit
wait "$window_pid" || true
window_pid=""

awk -v t0="$start" -v t1="$settled" -v t2="$end" -v c1="$settled_ticks" -v c2="$end_ticks" \
    -v hz="$ticks_per_second" 'BEGIN {
  printf "vornask: %.2f %% of one core over %.1f s of wall time; %.2f %% from %.0f s on (intro and music)\n",
         100 * c2 / hz / (t2 - t0), t2 - t0, 100 * (c2 - c1) / hz / (t2 - t1), t1 - t0
}'
