# Host tests, fuzz targets and the programs that run only on test machines.

include(GoogleTest)
add_custom_target(host_tests)
add_custom_target(fuzzers)

# Debian's binary is built for another standard library, so GoogleTest is compiled here.
set(GOOGLETEST /usr/src/googletest/googletest)
add_library(googletest STATIC EXCLUDE_FROM_ALL ${GOOGLETEST}/src/gtest-all.cc)
target_include_directories(googletest SYSTEM PUBLIC ${GOOGLETEST}/include PRIVATE ${GOOGLETEST})
target_link_libraries(googletest PUBLIC hosted_flags)
target_compile_options(googletest PRIVATE -w ${SANITIZERS})
target_compile_definitions(googletest PUBLIC GTEST_HAS_CXXABI_H_=0) # that header has an `abi` of its own

add_library(gtest_main OBJECT EXCLUDE_FROM_ALL ${GOOGLETEST}/src/gtest_main.cc)
target_link_libraries(gtest_main PRIVATE check_world googletest)
kovra_precompile(gtest_main cmake/test_headers.h)

# kovra_host_test(<name> FILES <file>...)
# build/tests/<name>_tests. The tests run in the root of the tree.
function(kovra_host_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES")
    kovra_executable(${name}_tests check tests/${name}_tests host_tests ${arg_FILES})
    target_link_libraries(${name}_tests PRIVATE gtest_main googletest)
    set_target_properties(${name}_tests PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM gtest_main)
    gtest_discover_tests(${name}_tests WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} TEST_PREFIX ${name}.
        DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES PROPERTIES TIMEOUT 900)
endfunction()

# kovra_fuzzer(<name> FILES <file>...)
# build/fuzz/<name>; its target is fuzz_<name>.
function(kovra_fuzzer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES")
    kovra_executable(fuzz_${name} fuzz fuzz/${name} fuzzers ${arg_FILES})
endfunction()

# kovra_guest(<name> FILES <file>...)
# build/guests/<name>, a program that tests and benchmarks put on their own disks; its target is guest_<name>.
function(kovra_guest name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES")
    kovra_user_executable(guest_${name} guests/${name} test_guests ${arg_FILES})
endfunction()
