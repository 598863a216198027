# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DORBELWICK_HOST_TOOLS_DIR=<native build>/tools
#
# The posix thread model is used so std::thread and std::mutex exist; every runtime
# (libgcc, libstdc++, winpthreads) is linked statically, so the executable needs no DLL
# beyond the ones Windows itself ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORBELWICK_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ORBELWICK_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ORBELWICK_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ORBELWICK_MINGW_TRIPLE}-windres REQUIRED)
set(CMAKE_AR ${ORBELWICK_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORBELWICK_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ORBELWICK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# nlohmann-json is header-only: a config of ours exposes just its headers (see there).
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw64 CACHE PATH "nlohmann-json for the cross build (header-only)")

# The shipping executable must stay small (at most 1,000,000 bytes): optimise release builds
# for size, one section per function and datum, and let the linker drop the unused ones.
# (MinGW's default linker script keeps every function's unwind data, and with it the
# function, so this drops unused data and little code: see ARCHITECTURE.md.)
#
# Reproducible: no build-folder path may reach the executable (__FILE__ and the like), so the
# source and build folders are mapped to fixed names; GCC applies the last matching map, so
# a build folder inside the source tree maps to "build". The PE time stamp is the linker's:
# Debian's MinGW-w64 ld writes SOURCE_DATE_EPOCH when it is set (scripts/build-windows sets
# it to the commit's date).
get_filename_component(_orbelwick_source_dir ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(_orbelwick_path_maps "-ffile-prefix-map=${_orbelwick_source_dir}/=./ -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/")
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections ${_orbelwick_path_maps}")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections ${_orbelwick_path_maps}")
# Set as cache entries, not as *_FLAGS_RELEASE_INIT: CMake appends its own "-O3 -DNDEBUG"
# to that initial value, and the later -O3 would win over -Os.
# -Oz before -Os; no RTTI (nothing asks for a type at run time, and every lambda kept in a
# std::function would otherwise bring its type's name and record); the C code (Brotli's
# decoder) never has an exception pass through it, so it needs no unwind tables.
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG -fno-asynchronous-unwind-tables -fno-unwind-tables" CACHE STRING
    "Flags for release builds (size-optimised)")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG -fno-rtti" CACHE STRING "Flags for release builds (size-optimised)")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Tests registered with CTest run under Wine through a wrapper that keeps one Wine prefix
# per build folder and bounds every run in time (tests/windows/wine-run).
find_program(ORBELWICK_WINE NAMES wine)
if(ORBELWICK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run)
endif()
