# Brotli's decoder (RFC 7932) for the Windows build, compiled from Debian's brotli source
# package, which scripts/fetch-brotli-source unpacks into build-deps/brotli-src.
# Defines orbelwick::brotlidec, the same target name the native build gets from pkg-config.
set(ORBELWICK_BROTLI_SOURCE_DIR ${CMAKE_SOURCE_DIR}/build-deps/brotli-src
    CACHE PATH "Unpacked Debian brotli source package (scripts/fetch-brotli-source)")

if(NOT EXISTS ${ORBELWICK_BROTLI_SOURCE_DIR}/c/include/brotli/decode.h)
    message(FATAL_ERROR "No brotli source in ${ORBELWICK_BROTLI_SOURCE_DIR}: run scripts/fetch-brotli-source")
endif()

# The decoder needs only the shared tables (c/common) and itself (c/dec); no encoder.
file(GLOB _brotli_common_sources ${ORBELWICK_BROTLI_SOURCE_DIR}/c/common/*.c)
file(GLOB _brotli_decoder_sources ${ORBELWICK_BROTLI_SOURCE_DIR}/c/dec/*.c)
add_library(orbelwick_brotlidec STATIC ${_brotli_common_sources} ${_brotli_decoder_sources})
target_include_directories(orbelwick_brotlidec SYSTEM PUBLIC ${ORBELWICK_BROTLI_SOURCE_DIR}/c/include)
set_target_properties(orbelwick_brotlidec PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE OFF)
# Third-party code: built without our warning flags, for size as the rest of the release build.
target_compile_options(orbelwick_brotlidec PRIVATE -w)
add_library(orbelwick::brotlidec ALIAS orbelwick_brotlidec)
