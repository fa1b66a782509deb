# One compiler serves the loader, the kernel, the module, the programs and the host.

set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_ASM_COMPILER clang-19)
set(PYTHON /usr/bin/python3) # the one that sees Debian's packages

# Paths relative to the tree let ccache share its results between checkouts.
find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_PCH_EXTSUM=1 ${CCACHE})
endif()

# Thin archives only name their objects, so remaking one is instant.
set(CMAKE_CXX_CREATE_STATIC_LIBRARY "rm -f <TARGET>" "llvm-ar-19 qcsT <TARGET> <OBJECTS>")
