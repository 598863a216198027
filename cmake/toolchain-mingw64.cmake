# Cross build for 64-bit Windows with Debian's clang-14 and lld-14, targeting x86_64-w64-mingw32
# against Debian's MinGW-w64 headers and C runtime and the libstdc++ of its GCC 12
# (g++-mingw-w64-x86-64).
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DORBELWICK_HOST_TOOLS_DIR=<native tools build>
#
# GCC's posix thread model is used so std::mutex exists; every runtime (libgcc, libstdc++,
# winpthreads) is linked statically, so the executable needs no DLL beyond the ones Windows
# itself ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORBELWICK_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES clang-14 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-14 REQUIRED)
set(CMAKE_C_COMPILER_TARGET ${ORBELWICK_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${ORBELWICK_MINGW_TRIPLE})
# Link-time optimisation keeps LLVM bitcode in the archives: LLVM's archiver indexes it.
find_program(CMAKE_AR NAMES llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ORBELWICK_MINGW_TRIPLE}-windres REQUIRED)
find_program(ORBELWICK_LLD NAMES ld.lld-14 REQUIRED)

# clang finds MinGW's headers and libraries under the sysroot; GCC 12's libstdc++ (posix thread
# model) is named explicitly, since clang does not recognise Debian's "12-posix" folder as a
# GCC version.
set(ORBELWICK_MINGW_SYSROOT /usr/${ORBELWICK_MINGW_TRIPLE})
set(ORBELWICK_MINGW_GCC_DIR /usr/lib/gcc/${ORBELWICK_MINGW_TRIPLE}/12-posix)
if(NOT EXISTS ${ORBELWICK_MINGW_GCC_DIR}/include/c++/string)
    message(FATAL_ERROR "No MinGW-w64 libstdc++ in ${ORBELWICK_MINGW_GCC_DIR} (install g++-mingw-w64-x86-64)")
endif()
set(_orbelwick_target_flags "--sysroot=${ORBELWICK_MINGW_SYSROOT}")
set(_orbelwick_cxx_library_flags)
foreach(_dir include/c++ include/c++/${ORBELWICK_MINGW_TRIPLE} include/c++/backward)
    string(APPEND _orbelwick_cxx_library_flags " -stdlib++-isystem ${ORBELWICK_MINGW_GCC_DIR}/${_dir}")
endforeach()

set(CMAKE_FIND_ROOT_PATH ${ORBELWICK_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# nlohmann-json is header-only: a config of ours exposes just its headers (see there).
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw64 CACHE PATH "nlohmann-json for the cross build (header-only)")

# The shipping executable must stay small (at most 1,000,000 bytes): release builds are
# optimised for size as one program (full link-time optimisation), and the linker drops
# unused sections and folds identical code.
#
# Reproducible: no build-folder path may reach an executable (__FILE__ and the like), so the
# source and build folders are mapped to fixed names; the last matching map wins, so a build
# folder inside the source tree maps to "build". The PE time stamp is set in CMakeLists.txt.
get_filename_component(_orbelwick_source_dir ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(_orbelwick_path_maps "-ffile-prefix-map=${_orbelwick_source_dir}/=./ -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/")
set(CMAKE_C_FLAGS_INIT "${_orbelwick_target_flags} -ffunction-sections -fdata-sections ${_orbelwick_path_maps}")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}${_orbelwick_cxx_library_flags}")
# Set as cache entries, not as *_FLAGS_RELEASE_INIT: CMake appends its own "-O3 -DNDEBUG"
# to that initial value, and the later -O3 would win over -Oz.
# No RTTI (nothing asks for a type at run time, and every lambda kept in a std::function
# would otherwise bring its type's name and record); the C code (Brotli's decoder) never has
# an exception pass through it, so it needs no unwind tables.
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG -flto=full -fno-asynchronous-unwind-tables -fno-unwind-tables" CACHE STRING
    "Flags for release builds (size-optimised, whole program)")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG -flto=full -fno-rtti" CACHE STRING
    "Flags for release builds (size-optimised, whole program)")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-flto=full -Wl,--icf=all" CACHE STRING "Flags for release links")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE "-flto=full -Wl,--icf=all" CACHE STRING "Flags for release links")

# clang's MinGW driver does not add GCC's thread library, which libstdc++ (posix) needs; lld
# resolves archives in any order, so it may come first.
set(_orbelwick_link_flags
    "${_orbelwick_target_flags} --ld-path=${ORBELWICK_LLD} -L${ORBELWICK_MINGW_GCC_DIR} -static -Wl,--gc-sections -lpthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_orbelwick_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_orbelwick_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_orbelwick_link_flags}")

# Tests registered with CTest run under Wine through a wrapper that keeps one Wine prefix
# per build folder and bounds every run in time (tests/windows/wine-run).
find_program(ORBELWICK_WINE NAMES wine)
if(ORBELWICK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run)
endif()
