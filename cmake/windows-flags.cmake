# Compile and link settings shared by every Windows target.
# Windows XP is the oldest target system: declaring it keeps newer API out of the headers.
add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501 NTDDI_VERSION=0x05010000
                        UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
add_compile_options(-finput-charset=UTF-8 -fexec-charset=UTF-8)
# One file to ship: no MinGW runtime DLLs beside the program.
# Large-address-aware: on 64-bit Windows the process gets 4 GiB of address space instead of 2,
# so a fragmented address space does not fail the allocation of a job's buffers.
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--large-address-aware)
# No link time in the PE header: two builds of one commit give the same bytes, so anyone can
# check that a program was built from the source it claims (scripts/check-reproducible).
add_link_options(-Wl,--no-insert-timestamp)
# Each function and object in a section of its own, so that the linker drops what nothing
# calls, of the runtime libraries too.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)

# Where the tests find the shipped program (built in the win32-threads tree).
set(VOSSBAR_EXE "${CMAKE_BINARY_DIR}/../windows/vossbar.exe" CACHE FILEPATH
    "The vossbar.exe that the end-to-end tests start")
