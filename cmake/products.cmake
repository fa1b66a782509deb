# What the build delivers: kernels, programs, host tools and the disk images that carry them.

add_custom_target(image)
add_custom_target(host)
add_custom_target(test_guests) # kernels and programs that only test machines run

function(kovra_executable target world path group)
    cmake_path(GET path PARENT_PATH folder)
    cmake_path(GET path FILENAME name)
    add_executable(${target} EXCLUDE_FROM_ALL ${ARGN})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${folder} OUTPUT_NAME ${name})
    target_link_libraries(${target} PRIVATE ${world}_world)
    target_precompile_headers(${target} REUSE_FROM ${world}_world)
    add_dependencies(${group} ${target})
endfunction()

# kovra_install(<target> <path> [FILE <file>])
# Puts a target's file on the disk image. Paths below /boot land on the EFI partition, as the running system sees it.
function(kovra_install target path)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "FILE" "")
    if(NOT arg_FILE)
        set(arg_FILE $<TARGET_FILE:${target}>)
    endif()
    set_property(GLOBAL APPEND PROPERTY INSTALL_DEPENDS ${target} ${arg_FILE})
    set_property(GLOBAL APPEND PROPERTY INSTALL_PAIRS ${path}=${arg_FILE})
endfunction()

# kovra_kernel(<name> <group> FILES <file>...)
# Links the whole kernel world and the files into build/<name>; <group> is `image` or `test_guests`.
function(kovra_kernel name group)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FILES")
    set(script ${CMAKE_SOURCE_DIR}/src/kernel/kernel.ld)
    kovra_executable(${name} kernel ${name} ${group} ${arg_FILES})
    target_link_options(${name} PRIVATE -Wl,-T,${script})
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${script} LINK_LIBRARY_OVERRIDE_kernel_world WHOLE_ARCHIVE)
endfunction()

function(kovra_user_executable target path group)
    kovra_executable(${target} user ${path} ${group} ${ARGN})
    target_link_options(${target} PRIVATE -Wl,--image-base=0x400000,-u,_start,-z,separate-loadable-segments,-z,norelro)
endfunction()

# kovra_program(<name> INSTALL <path> [HOST] FILES <file>...)
# A program on the disk image; with HOST, also build/host/<name> and, sanitized, build/check/<name>.
function(kovra_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "HOST" "INSTALL" "FILES")
    kovra_user_executable(${name} programs/${name} image ${arg_FILES})
    kovra_install(${name} ${arg_INSTALL})
    if(arg_HOST)
        list(APPEND arg_FILES ${CMAKE_SOURCE_DIR}/user/host/main.cpp ${CMAKE_SOURCE_DIR}/user/src/panic.cpp)
        kovra_host_tool(${name} FILES ${arg_FILES})
        kovra_executable(check_${name} check check/${name} host_tests ${arg_FILES})
    endif()
endfunction()

# kovra_module(<name> FILES <file>...)
# /lib/modules/<name>.kko on the disk image.
function(kovra_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES")
    kovra_executable(${name} module modules/${name}.kko image ${arg_FILES})
    target_link_options(${name} PRIVATE -Wl,--entry=module_entry,-z,separate-loadable-segments,-z,norelro)
    kovra_install(${name} /lib/modules/${name}.kko)
endfunction()

# kovra_host_tool(<name> FILES <file>... [LIBRARIES <library>...])
# build/host/<name>; its target is host_<name>.
function(kovra_host_tool name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;LIBRARIES")
    kovra_executable(host_${name} host host/${name} host ${arg_FILES})
    target_link_libraries(host_${name} PRIVATE ${arg_LIBRARIES})
endfunction()

# Gathers image/ and everything installed in build/root/, and makes the two disk images of it.
function(kovra_disk_images)
    get_property(depends GLOBAL PROPERTY INSTALL_DEPENDS)
    get_property(pairs GLOBAL PROPERTY INSTALL_PAIRS)
    file(GLOB_RECURSE plain_files CONFIGURE_DEPENDS image/*)
    set(images ${CMAKE_BINARY_DIR}/kovra.img ${CMAKE_BINARY_DIR}/kovra-live.img)
    add_custom_command(OUTPUT ${images}
        COMMAND ${PYTHON} -m tools.make_image ${CMAKE_BINARY_DIR} ${pairs}
        DEPENDS ${depends} ${plain_files} tools/make_image.py tools/disk.py tools/volumes.py
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} VERBATIM)
    add_custom_target(disk_images DEPENDS ${images})
    add_dependencies(image disk_images)
endfunction()
