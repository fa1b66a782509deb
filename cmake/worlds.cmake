# A world is a set of compiler flags with one archive of everything built under them:
#
#   kernel   ring 0, no floating point
#   module   the same, but position-independent
#   user     programs on the disk image
#   host     optimised tools for the build machine
#   check    the host's sources again, under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz     the same, with coverage for libFuzzer
#
# A product links its world's archive and takes from it what it needs, so no folder lists its dependencies.

set(GENERATED ${CMAKE_BINARY_DIR}/generated)
add_custom_target(generated)

add_library(common_flags INTERFACE)
target_include_directories(common_flags INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src ${GENERATED})
target_compile_options(common_flags INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-std=c++23 -fno-exceptions -fwrapv -ffp-contract=off -ftrivial-auto-var-init=zero>
    -Wall -Wextra -Werror -Wimplicit-fallthrough -Wno-missing-field-initializers
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=../= -fdebug-compilation-dir=.)

add_library(library_flags INTERFACE)
target_compile_options(library_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-stdlib=libc++>)
target_compile_definitions(library_flags INTERFACE _LIBCPP_HARDENING_MODE=_LIBCPP_HARDENING_MODE_FAST)
target_link_options(library_flags INTERFACE -fuse-ld=lld-19)
target_link_libraries(library_flags INTERFACE common_flags)

# The standard library's headers without its binary: base/runtime supplies what they leave undefined.
add_library(bare_flags INTERFACE)
target_compile_options(bare_flags INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti -fno-threadsafe-statics>
    -O2 -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections)
target_compile_definitions(bare_flags INTERFACE _LIBCPP_HAS_NO_LOCALIZATION _LIBCPP_HAS_NO_WIDE_CHARACTERS)
target_link_options(bare_flags INTERFACE -nostdlib -static -Wl,--gc-sections,--build-id=none,-z,max-page-size=4096)
target_link_libraries(bare_flags INTERFACE library_flags)

# The same for code whose address is chosen when it is loaded.
add_library(relocatable_flags INTERFACE)
get_target_property(options bare_flags INTERFACE_COMPILE_OPTIONS)
list(REMOVE_ITEM options -fno-pic)
target_compile_options(relocatable_flags INTERFACE ${options} -fPIE -fvisibility=hidden)
target_compile_definitions(relocatable_flags INTERFACE $<TARGET_PROPERTY:bare_flags,INTERFACE_COMPILE_DEFINITIONS>)
target_link_options(relocatable_flags INTERFACE -nostdlib -static-pie -Wl,--gc-sections,-z,max-page-size=4096)
target_link_libraries(relocatable_flags INTERFACE library_flags)

add_library(hosted_flags INTERFACE)
target_compile_options(hosted_flags INTERFACE -gline-tables-only)
target_link_options(hosted_flags INTERFACE -stdlib=libc++)
target_link_libraries(hosted_flags INTERFACE library_flags)

# CMake would also name the header by its absolute path, which ccache cannot share between checkouts.
set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)

function(kovra_precompile target header)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
    # The precompiled file differs from checkout to checkout; ccache goes by its source instead.
    configure_file(${header} CMakeFiles/${target}.dir/cmake_pch.hxx.pch.sum COPYONLY)
endfunction()

function(kovra_world name flags)
    add_library(${name}_world STATIC EXCLUDE_FROM_ALL)
    set_target_properties(${name}_world PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    target_link_libraries(${name}_world PUBLIC ${flags})
    target_compile_options(${name}_world PUBLIC ${ARGN})
    add_dependencies(${name}_world generated)
    if(flags STREQUAL hosted_flags)
        kovra_precompile(${name}_world cmake/hosted_headers.h)
    else()
        kovra_precompile(${name}_world cmake/standard_headers.h)
    endif()
endfunction()

set(SANITIZERS -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all)

set(RING_0 -mno-red-zone -fno-omit-frame-pointer -mno-sse -mno-mmx -fstack-clash-protection
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-mlong-double-64 -Xclang -target-feature -Xclang +soft-float>")

kovra_world(kernel bare_flags -g -mcmodel=kernel ${RING_0})
kovra_world(module relocatable_flags -gline-tables-only ${RING_0})
kovra_world(user bare_flags -gline-tables-only -fno-math-errno)
kovra_world(host hosted_flags -O2 -fno-math-errno)
kovra_world(check hosted_flags -O1 ${SANITIZERS})
kovra_world(fuzz hosted_flags -O1 ${SANITIZERS} -fsanitize=fuzzer-no-link)
target_link_options(check_world PUBLIC ${SANITIZERS})
target_link_options(fuzz_world PUBLIC ${SANITIZERS} -fsanitize=fuzzer -l:libstdc++.so.6) # libFuzzer is built on it

# kovra_sources(FOR <kernel|user|host>... FILES <file>... [OPTIONS <flag>...])
# Adds sources to worlds; "host" stands for host, check and fuzz.
function(kovra_sources)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "FOR;FILES;OPTIONS")
    if(host IN_LIST arg_FOR)
        list(APPEND arg_FOR check fuzz)
    endif()
    foreach(world IN LISTS arg_FOR)
        target_sources(${world}_world PRIVATE ${arg_FILES})
    endforeach()
    if(arg_OPTIONS)
        set_property(SOURCE ${arg_FILES} DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS ${arg_OPTIONS})
        set_property(SOURCE ${arg_FILES} DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# kovra_generate(<output> TOOL <script in tools/> [ARGS <argument>...] [DEPENDS <file>...])
# Runs `script ${GENERATED}/<output> arguments...` before anything is compiled. ${GENERATED} is on the include path.
function(kovra_generate output)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TOOL" "ARGS;DEPENDS")
    set(tool ${CMAKE_SOURCE_DIR}/tools/${arg_TOOL})
    cmake_path(GET output PARENT_PATH folder)
    file(MAKE_DIRECTORY ${GENERATED}/${folder})
    add_custom_command(OUTPUT ${GENERATED}/${output}
        COMMAND ${PYTHON} ${tool} ${GENERATED}/${output} ${arg_ARGS}
        DEPENDS ${tool} ${arg_DEPENDS} VERBATIM)
    string(MAKE_C_IDENTIFIER generate_${output} target)
    add_custom_target(${target} DEPENDS ${GENERATED}/${output})
    add_dependencies(generated ${target})
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt.
function(kovra_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()
