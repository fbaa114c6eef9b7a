# Sourced by the scripts: configures and builds the four build trees, and the fifth that
# only compiles.
#   build/native    host compiler, the portable code
#   build/sanitize  host clang with ASan, UBSan and libFuzzer
#   build/windows   the shipped program (MinGW, win32 threads)
#   build/wintests  the Windows tests (MinGW, posix threads)
#   build/debug     the program once more as a Debug build, compiled and not run
VOSSBAR_ROOT=${VOSSBAR_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
VOSSBAR_JOBS=${VOSSBAR_JOBS:-$(nproc)}
# Another build root (several checkouts or people on one machine): VOSSBAR_BUILD_DIR.
VOSSBAR_BUILD_DIR=${VOSSBAR_BUILD_DIR:-$VOSSBAR_ROOT/build}
# The build type of build/native, build/windows and build/wintests: Release (what ships,
# stripped), or Debug, RelWithDebInfo (both with symbols) or MinSizeRel. VOSSBAR_LTO=ON
# compiles and links them with link-time optimisation.
VOSSBAR_BUILD_TYPE=${VOSSBAR_BUILD_TYPE:-Release}
VOSSBAR_LTO=${VOSSBAR_LTO:-OFF}
vossbar_build_type=(-DCMAKE_BUILD_TYPE="$VOSSBAR_BUILD_TYPE" -DVOSSBAR_LTO="$VOSSBAR_LTO")

# A tree configured before with the same arguments and compilers is left as it is; any
# change configures it afresh, since CMake's cache would keep an option that is no longer
# given and ignore a changed compiler.
# Every tree treats a warning in the program's own code as an error (VOSSBAR_WERROR).
vossbar_configure() {  # tree, extra cmake arguments...
  local tree=$1; shift
  set -- -DVOSSBAR_WERROR=ON "$@"
  local dir=$VOSSBAR_BUILD_DIR/$tree
  local record=$dir/vossbar-configured-with
  local wanted
  wanted=$(printf '%s\n' "source: $VOSSBAR_ROOT" "CC: ${CC-}" "CXX: ${CXX-}" "$@")
  if [ -f "$dir/build.ninja" ] && [ -f "$record" ] && [ "$(cat "$record")" = "$wanted" ]; then
    return 0
  fi
  local fresh=()
  [ -f "$dir/CMakeCache.txt" ] && fresh=(--fresh)
  cmake "${fresh[@]}" -S "$VOSSBAR_ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return
  printf '%s\n' "$wanted" >"$record"
}

vossbar_build_tree() {  # tree
  cmake --build "$VOSSBAR_BUILD_DIR/$1" -j "$VOSSBAR_JOBS"
}

vossbar_build_program() {
  vossbar_configure windows \
    -DCMAKE_TOOLCHAIN_FILE="$VOSSBAR_ROOT/cmake/toolchain-mingw-i686.cmake" \
    -DVOSSBAR_MINGW_THREADS=win32 -DVOSSBAR_TESTS=OFF \
    "${vossbar_build_type[@]}"
  vossbar_build_tree windows
}

# build/debug: a Debug program compiles too (nothing inline that only an optimiser can
# allocate registers for); the tests run on the other trees, so this one is only built.
vossbar_build_debug_program() {
  vossbar_configure debug \
    -DCMAKE_TOOLCHAIN_FILE="$VOSSBAR_ROOT/cmake/toolchain-mingw-i686.cmake" \
    -DVOSSBAR_MINGW_THREADS=win32 -DVOSSBAR_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug
  cmake --build "$VOSSBAR_BUILD_DIR/debug" -j "$VOSSBAR_JOBS" --target vossbar
}

# build/sanitize: the native tests once more under ASan and UBSan, and the fuzz targets.
vossbar_build_sanitize() {
  CC=clang CXX=clang++ vossbar_configure sanitize -DVOSSBAR_PROGRAM=OFF -DVOSSBAR_BENCH=OFF \
    -DVOSSBAR_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  vossbar_build_tree sanitize
}

vossbar_configure_wintests() {
  vossbar_configure wintests \
    -DCMAKE_TOOLCHAIN_FILE="$VOSSBAR_ROOT/cmake/toolchain-mingw-i686.cmake" \
    -DVOSSBAR_MINGW_THREADS=posix -DVOSSBAR_PROGRAM=OFF -DVOSSBAR_BENCH=OFF \
    "${vossbar_build_type[@]}"
}

vossbar_configure_native() {
  vossbar_configure native -DVOSSBAR_PROGRAM=OFF \
    "${vossbar_build_type[@]}"
}

vossbar_build_all() {
  vossbar_configure_native
  vossbar_build_tree native
  vossbar_build_sanitize
  vossbar_build_program
  vossbar_configure_wintests
  vossbar_build_tree wintests
}
