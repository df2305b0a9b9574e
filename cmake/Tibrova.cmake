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

# tibrova_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABEL unit|e2e|oracle] [ENV VAR=value ...])
# One GoogleTest executable; each test case is registered with CTest under a name that stays the
# same between builds (a parameterised case is named by its index or by its suite's name
# generator, never by the bytes of its value). The label (default unit) sorts the runs:
# unit stands alone, e2e runs hostsim or a tool, oracle compares with other programs on real files.
function(tibrova_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS;ENV" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    if(NOT T_LABEL MATCHES "^(unit|e2e|oracle)$")
        message(FATAL_ERROR "tibrova_add_test(${T_NAME}): LABEL is unit, e2e or oracle, not ${T_LABEL}")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    tibrova_target_defaults(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${T_NAME} PRIVATE
        TIBROVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TIBROVA_BIN_DIR="${TIBROVA_BIN_DIR}")
    set(properties LABELS ${T_LABEL})
    if(T_ENV)
        list(APPEND properties ENVIRONMENT "${T_ENV}")
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()

# tibrova_add_fuzzer(NAME name SOURCES fuzz.cpp [COMPILED lib ...] [LIBS lib ...])
# A libFuzzer target in build/<preset>/fuzz/, part of the target `fuzzers`. COMPILED libraries
# have their sources compiled into the fuzzer itself, so that they carry its coverage and
# sanitizers without changing the library the add-on links; LIBS are linked as they are.
function(tibrova_add_fuzzer)
    cmake_parse_arguments(F "" "NAME" "SOURCES;COMPILED;LIBS" ${ARGN})
    set(sources ${F_SOURCES})
    foreach(lib ${F_COMPILED})
        get_target_property(lib_sources ${lib} SOURCES)
        get_target_property(lib_dir ${lib} SOURCE_DIR)
        list(TRANSFORM lib_sources PREPEND ${lib_dir}/)
        list(APPEND sources ${lib_sources})
    endforeach()
    add_executable(${F_NAME} ${sources})
    tibrova_target_defaults(${F_NAME})
    foreach(lib ${F_COMPILED})
        target_include_directories(${F_NAME} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                                             -fno-omit-frame-pointer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TIBROVA_FUZZ_OUT}
                                               BUILD_RPATH ${TIBROVA_BIN_DIR})
    add_dependencies(fuzzers ${F_NAME})
endfunction()
