# Compiler launcher, warnings and sanitizers shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Paths relative to the source root, so clones in other folders share
    # the cache; the set-up scripts export the same settings.
    # The precompiled test header needs the two sloppiness settings to be
    # cached at all.
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
                 CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# The optimised tree (RelWithDebInfo, what ./run builds) keeps line tables
# only: backtraces and profiles still name functions and lines, and the
# engine compiles in three quarters of the time full debug information
# takes. A Debug tree has the full information.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)

# Warnings apply to the project's own code only (linked privately/publicly
# through this interface target, never added to third-party code).
add_library(brimbolt_warnings INTERFACE)
target_compile_options(brimbolt_warnings INTERFACE -Wall -Wextra)

if(BRIMBOLT_SANITIZE)
    # Line tables are all the reports need; full debug information only
    # makes the second tree slower to build and link.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -O1 -g1)
    add_link_options(-fsanitize=address,undefined)
    add_compile_definitions(BRIMBOLT_SANITIZED=1)
endif()

if(BRIMBOLT_SANITIZE_THREAD)
    if(BRIMBOLT_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer: build it in a tree of its own")
    endif()
    # The same light line tables as the other sanitizer tree. Only the tests
    # of the subsystems that run threads are built in this tree
    # (tools/ci-tsan builds and runs the test programs labelled "threads").
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
    add_link_options(-fsanitize=thread)
endif()

if(BRIMBOLT_FUZZ)
    # libFuzzer's coverage hooks (clang only). The sanitizer tree is also
    # the fuzzing tree, so the engine is compiled once for both: the tests
    # link the hooks' empty defaults from the sanitizer runtime, the fuzz
    # targets libFuzzer's.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
