# Shared by the scripts: install what the build needs, then configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# Installs the Debian packages that are missing; nothing is downloaded at build time.
ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(cmake g++ ninja-build pkg-config python3 qt6-base-dev nlohmann-json3-dev libgtest-dev
  libbenchmark-dev)

# clang and its runtime, for the libFuzzer targets.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# configure_build DIR [cmake options...]
configure_build() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEQUORA_WERROR=ON "$@" \
    >/dev/null
  cmake --build "$dir" --parallel "$JOBS"
}

# The fuzz targets, built with clang, sanitized, in their own folder: configure_fuzz_build DIR
configure_fuzz_build() {
  local dir="$1"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSEQUORA_WERROR=ON -DSEQUORA_FUZZ=ON -DSEQUORA_BUILD_UI=OFF -DSEQUORA_BUILD_TESTS=OFF \
    >/dev/null
  cmake --build "$dir" --parallel "$JOBS"
}

# libFuzzer's limits for one target, one option a line: how large an input may grow and how
# much memory a run may take, in all (-rss_limit_mb) and in one allocation (-malloc_limit_mb).
# Job files are read whole; inputs up to 1 MiB show that reading one costs memory and time in
# proportion to its size.
fuzz_options() {
  case "$1" in
    job) printf '%s\n' -max_len=1048576 -rss_limit_mb=1024 -malloc_limit_mb=256 ;;
    *) printf '%s\n' -rss_limit_mb=2048 -malloc_limit_mb=2048 ;;
  esac
}

# The names of the fuzz targets built in DIR, one a line.
fuzz_targets() {
  local exe
  for exe in "$1"/fuzz/fuzz_*; do
    [ -x "$exe" ] && basename "$exe" | sed 's/^fuzz_//'
  done
}
