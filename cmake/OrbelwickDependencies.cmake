# Every dependency comes from Debian packages (scripts/setup installs them).
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)

# The benchmarks (scripts/bench) may ask for the decoder as the Windows build ships it.
option(ORBELWICK_BROTLI_FROM_SOURCE "Brotli's decoder built from build-deps/brotli-src, as for Windows" OFF)
if((CMAKE_CROSSCOMPILING AND WIN32) OR ORBELWICK_BROTLI_FROM_SOURCE)
    # The Windows build compiles Brotli's decoder from Debian's source package
    # (see cmake/BrotliFromSource.cmake).
    include(BrotliFromSource)
else()
    pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
    add_library(orbelwick::brotlidec ALIAS PkgConfig::BROTLIDEC)
endif()
