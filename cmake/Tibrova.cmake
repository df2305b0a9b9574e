# Shared build settings for every target of the project.

add_library(tibrova_warnings INTERFACE)
target_compile_options(tibrova_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion
    $<$<BOOL:${TIBROVA_WERROR}>:-Werror>)

add_library(tibrova_sanitize INTERFACE)
if(TIBROVA_SANITIZE)
    target_compile_options(tibrova_sanitize INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(tibrova_sanitize INTERFACE -fsanitize=address,undefined)
endif()
if(TIBROVA_FUZZ)
    # Coverage for libFuzzer in every library a fuzz target links.
    target_compile_options(tibrova_sanitize INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Common settings: C++20, warnings, sanitizers.
function(tibrova_target_defaults target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_link_libraries(${target} PRIVATE tibrova_warnings tibrova_sanitize)
endfunction()

# tibrova_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=value ...])
# One GoogleTest executable per module; each test case is registered with CTest.
function(tibrova_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    tibrova_target_defaults(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${T_NAME} PRIVATE
        TIBROVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TIBROVA_BIN_DIR="${TIBROVA_BIN_DIR}")
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${T_ENV}")
endfunction()
