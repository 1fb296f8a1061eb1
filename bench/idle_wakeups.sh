#!/usr/bin/env bash
# How often the idle program wakes, beside a minimal SDL program with a
# 10 ms timer (bench/bench_idle_sdl.cpp), both on SDL's dummy video driver;
# the minimal program also runs a second time drawing frames as the idle
# program does, to compare the CPU time of the same work.
# Each runs for a warm-up second, then its wake-ups (voluntary context
# switches) and CPU time are counted over SECONDS more; the program is then
# stopped with SIGTERM. Prints the counts and the ratio beside the goal.
#
#   bash bench/idle_wakeups.sh [BUILD_DIR] [SECONDS]
#
# VIDEO=x11 (with DISPLAY set) measures on a real display server instead.
set -euo pipefail
build=${1:-build/normal}
seconds=${2:-4}
goal=1.5
video=${VIDEO:-dummy}
for p in "$build/vantelo" "$build/bench/bench_idle_sdl"; do
  [ -x "$p" ] || { echo "missing $p (build with -DVANTELO_BENCH=ON)" >&2; exit 1; }
done
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT

# Sums a field over every thread of a process (or reads the main thread's).
field() {  # pid file key
  awk -v k="$3:" '$1 == k { s += $2 } END { print s + 0 }' $2
}
# CPU time of all threads in microseconds (first field of schedstat is ns).
cpu_us() {  # pid
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s / 1000 }'
}
sample() {  # pid -> "main all cpu_us"
  local pid=$1
  echo "$(field "$pid" "/proc/$pid/status" voluntary_ctxt_switches)" \
       "$(field "$pid" "/proc/$pid/task/*/status" voluntary_ctxt_switches)" \
       "$(cpu_us "$pid")"
}

measure() {  # name command... -> prints "main all cpu_us" over the window
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 1
  kill -0 "$pid" 2>/dev/null || { echo "$1 ended early" >&2; exit 1; }
  read -r m0 a0 c0 < <(sample "$pid")
  sleep "$seconds"
  read -r m1 a1 c1 < <(sample "$pid")
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  echo "$((m1 - m0)) $((a1 - a0)) $((c1 - c0))"
}

export SDL_VIDEODRIVER=$video SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
read -r pm pa pc < <(VANTELO_SaveDir=$save measure "$build/vantelo")
read -r bm ba bc < <(measure "$build/bench/bench_idle_sdl")
read -r fm fa fc < <(measure "$build/bench/bench_idle_sdl" --frames)

echo "idle for ${seconds}s on the '$video' video driver (wake-ups = voluntary context switches)"
printf '%-22s %14s %14s %12s\n' "" "main thread" "all threads" "CPU ms"
printf '%-22s %14d %14d %12.1f\n' "vantelo" "$pm" "$pa" "$(awk -v c="$pc" 'BEGIN { print c / 1000 }')"
printf '%-22s %14d %14d %12.1f\n' "minimal SDL, 10 ms" "$bm" "$ba" "$(awk -v c="$bc" 'BEGIN { print c / 1000 }')"
printf '%-22s %14d %14d %12.1f\n' "  ... drawing frames" "$fm" "$fa" "$(awk -v c="$fc" 'BEGIN { print c / 1000 }')"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f\n", a / b; else print "inf" }'; }
echo "ratio, message loop wake-ups: $(ratio "$pm" "$bm")  (goal <= $goal)"
echo "ratio, all wake-ups:          $(ratio "$pa" "$ba")"
echo "ratio, CPU time:              $(ratio "$pc" "$bc"), $(ratio "$pc" "$fc") beside the one drawing frames"
