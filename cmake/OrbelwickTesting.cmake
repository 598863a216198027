# orbelwick_add_test(<name> SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

function(orbelwick_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    if(CMAKE_CROSSCOMPILING)
        # Listed under Wine by the Windows test script; discovery would need to run them here.
        add_test(NAME ${name} COMMAND ${name})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()
