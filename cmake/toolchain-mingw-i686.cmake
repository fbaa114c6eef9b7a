# Cross-compiles the Windows side with MinGW-w64 for 32-bit x86.
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
#
# VOSSBAR_MINGW_THREADS picks the compiler's thread model:
#   win32 (default) - the shipped program; its runtime imports nothing Windows XP lacks.
#   posix           - the test executables; GoogleTest needs std::mutex, which only this
#                     model provides, at the price of imports newer than XP (GetTickCount64).
# Executables run under the project's Wine wrapper, so ctest runs them like native ones.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VOSSBAR_MINGW_THREADS "win32" CACHE STRING "MinGW thread model: win32 or posix")
set(_prefix i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${_prefix}-gcc-${VOSSBAR_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${_prefix}-g++-${VOSSBAR_MINGW_THREADS})
set(CMAKE_RC_COMPILER  ${_prefix}-windres)
set(CMAKE_OBJDUMP      ${_prefix}-objdump CACHE FILEPATH "objdump for PE images")

set(CMAKE_FIND_ROOT_PATH /usr/${_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-run)
