#!/usr/bin/env bash
# The CPU time the program takes while the person types a solution, on a
# virtual X server: bench/bench_typing_display.cpp runs the program with its
# real back end and drives a game from inside. An X server already running
# on the display number is used as it is; otherwise Xvfb is started there
# for the run.
#
#   bash bench/typing_cpu.sh [BUILD_DIR] [SECONDS] [DISPLAY_NUMBER]
set -euo pipefail
build=${1:-build/normal}
seconds=${2:-10}
number=${3:-19}
prog=$build/bench/bench_typing_display
[ -x "$prog" ] || { echo "missing $prog (build with -DVANTELO_BENCH=ON)" >&2; exit 1; }
save=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$save"
}
trap cleanup EXIT
if [ ! -e "/tmp/.X11-unix/X$number" ]; then
  command -v Xvfb >/dev/null || { echo "Xvfb is needed (package xvfb)" >&2; exit 1; }
  Xvfb ":$number" -screen 0 1024x900x24 >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
fi
DISPLAY=":$number" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy VANTELO_InstallDir="$build/data" \
  VANTELO_SaveDir="$save" "$prog" "$seconds"
