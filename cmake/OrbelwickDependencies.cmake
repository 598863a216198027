# Every dependency comes from Debian packages (scripts/setup installs them).
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)

# orbelwick_find_brotli(<dec|enc>): Debian's libbrotli<part> as orbelwick::brotli<part>, through
# pkg-config, or else by its header and library: the tools build needs nothing from pkg-config.
function(orbelwick_find_brotli part)
    if(TARGET orbelwick::brotli${part})
        return()
    endif()
    string(TOUPPER BROTLI${part} _prefix)
    pkg_check_modules(${_prefix} QUIET IMPORTED_TARGET GLOBAL libbrotli${part})
    if(${_prefix}_FOUND)
        add_library(orbelwick::brotli${part} ALIAS PkgConfig::${_prefix})
        return()
    endif()
    if(part STREQUAL "dec")
        set(_header decode.h)
    else()
        set(_header encode.h)
    endif()
    find_path(ORBELWICK_BROTLI_INCLUDE_DIR brotli/${_header})
    find_library(ORBELWICK_BROTLI${part}_LIBRARY brotli${part})
    find_library(ORBELWICK_BROTLICOMMON_LIBRARY brotlicommon)
    if(NOT ORBELWICK_BROTLI_INCLUDE_DIR OR NOT ORBELWICK_BROTLI${part}_LIBRARY OR NOT ORBELWICK_BROTLICOMMON_LIBRARY)
        message(FATAL_ERROR "libbrotli${part} not found (install libbrotli-dev)")
    endif()
    add_library(orbelwick::brotli${part} INTERFACE IMPORTED GLOBAL)
    set_target_properties(orbelwick::brotli${part} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${ORBELWICK_BROTLI_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES "${ORBELWICK_BROTLI${part}_LIBRARY};${ORBELWICK_BROTLICOMMON_LIBRARY}")
endfunction()

# The benchmarks (scripts/bench) may ask for the decoder as the Windows build ships it.
option(ORBELWICK_BROTLI_FROM_SOURCE "Brotli's decoder built from build-deps/brotli-src, as for Windows" OFF)
if((CMAKE_CROSSCOMPILING AND WIN32) OR ORBELWICK_BROTLI_FROM_SOURCE)
    # The Windows build compiles Brotli's decoder from Debian's source package
    # (see cmake/BrotliFromSource.cmake).
    include(BrotliFromSource)
else()
    orbelwick_find_brotli(dec)
endif()
