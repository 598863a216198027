# orbelwick_fuzz_entries: the fuzz targets' entry functions (fuzz/fuzz_targets.h) as an
# ordinary library. The libFuzzer programs (fuzz/CMakeLists.txt) and the corpus replay test
# (tests/fuzz) both link it, so the committed corpora run through the very same code.
include_guard(GLOBAL)

set(ORBELWICK_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB _fuzz_entry_sources CONFIGURE_DEPENDS ${ORBELWICK_FUZZ_DIR}/*.cpp)
list(REMOVE_ITEM _fuzz_entry_sources ${ORBELWICK_FUZZ_DIR}/libfuzzer_main.cpp)

# The bridge's message parsing and answer script (shell/bridge/bridge_script.cpp) come with
# orbelwick_shell_core, so nothing of GTK or WebKit is linked.
add_library(orbelwick_fuzz_entries STATIC ${_fuzz_entry_sources})
target_include_directories(orbelwick_fuzz_entries PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orbelwick_fuzz_entries
    PUBLIC orbelwick_shell_core orbelwick_content orbelwick_settings orbelwick_base
    # The program's own asset table: the app-origin target serves the real start page.
    orbelwick_start_page_assets)

# Where the committed corpora live: fuzz/corpus/<target>/.
set(ORBELWICK_FUZZ_CORPUS_DIR ${ORBELWICK_FUZZ_DIR}/corpus)
