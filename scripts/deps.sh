#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing. When another package manager holds the package
# system's locks (a desktop often runs its own updates at login), it waits
# for them up to VANTELO_LOCK_WAIT seconds (300 by default), then says which
# program holds them.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libsdl2-dev libvorbisidec-dev zlib1g-dev libssl-dev
  libgtest-dev libbenchmark-dev
  libtomlplusplus-dev libpng-dev libvorbis-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
  libjpeg62-turbo-dev librsvg2-dev libcairo2-dev
  xvfb
)
lock_wait=${VANTELO_LOCK_WAIT:-300}
lock_files=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# The process holding a lock of the package system ("PID (COMMAND)"), or
# nothing. apt and dpkg hold POSIX record locks, which /proc/locks lists by
# the locked file's device and inode.
lock_holder() {
  local f dev ino pid
  for f in "${lock_files[@]}"; do
    [ -e "$f" ] || continue
    # /proc/locks writes the device as major:minor in hexadecimal.
    dev=$(stat -c '%d' "$f")
    dev=$(printf '%02x:%02x' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))))
    ino=$(stat -c '%i' "$f")
    pid=$(awk -v dev="$dev" -v ino="$ino" '
      $2 != "->" {
        split($6, id, ":")
        if (id[1] ":" id[2] == dev && id[3] == ino) { print $5; exit }
      }' /proc/locks 2>/dev/null || true)
    if [ -n "$pid" ]; then
      echo "$pid ($(ps -o args= -p "$pid" 2>/dev/null || echo 'no longer running'))"
      return
    fi
  done
}

# Waits until no process holds a lock of the package system; fails naming
# the holder when the wait runs out.
wait_for_locks() {
  local holder waited=0
  holder=$(lock_holder)
  while [ -n "$holder" ]; do
    if [ "$waited" -ge "$lock_wait" ]; then
      echo "deps.sh: the package system is still locked after ${lock_wait} s, by process $holder;" \
        "let it finish (or stop it) and run this script again" >&2
      exit 1
    fi
    [ "$waited" -gt 0 ] || echo "deps.sh: waiting for the package system, locked by process $holder" >&2
    sleep 5
    waited=$((waited + 5))
    holder=$(lock_holder)
  done
}

# Runs apt-get, which waits for the dpkg lock itself; when it fails anyway,
# says who holds a lock.
apt_get() {
  wait_for_locks
  if ! DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@"; then
    local holder
    holder=$(lock_holder)
    [ -z "$holder" ] || echo "deps.sh: apt-get failed; the package system is locked by process $holder" >&2
    exit 1
  fi
}

if [ "${1:-}" = "--lock-holder" ] || [ "${1:-}" = "--wait-for-locks" ]; then
  # For the tests: the holder of the lock files named after the option, or
  # the wait for them.
  option=$1
  shift
  lock_files=("$@")
  if [ "$option" = "--lock-holder" ]; then lock_holder; else wait_for_locks; fi
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  apt_get update -qq
  apt_get install -y -qq "${missing[@]}"
fi
