# Every dependency comes from Debian packages (scripts/setup installs them).
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)

if(CMAKE_CROSSCOMPILING AND WIN32)
    # The Windows build compiles Brotli's decoder from Debian's source package
    # (see cmake/BrotliFromSource.cmake).
    include(BrotliFromSource)
else()
    pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
    add_library(orbelwick::brotlidec ALIAS PkgConfig::BROTLIDEC)
endif()
