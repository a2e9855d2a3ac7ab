# What keeps a clean build short on a small machine. The tree is a few hundred sources and about
# 150 test programs; most of a compile is parsing the same Qt and standard headers, and most of a
# link is copying debug information.

# Debug information stays in each object's .dwo file, so no link copies it into a program.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
endif()

# lld links the test programs several times faster than the default linker.
find_program(VELTRANE_LLD NAMES ld.lld)
if(VELTRANE_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Unlike the default linker, lld mixes the compiler's start-up and cold code (".text.startup",
    # ".text.unlikely") in with the rest; each static initialiser a program runs as it starts then
    # faults in pages of code all over the program. Kept together they are a few pages: a program
    # that does one small job keeps about 2 MiB less of itself in memory, and starts sooner.
    add_link_options(-fuse-ld=lld -Wl,-z,keep-text-section-prefix)
endif()

# One precompiled header of the Qt Core and standard headers nearly every source includes, made
# once and used by every library and program. It is made with the fewest defines (Qt Core's and
# the project's): the compiler takes it wherever a target defines more, as those headers mention
# no other module's define.
option(VELTRANE_PRECOMPILED_HEADERS "Precompile the common Qt and standard headers" ON)

if(VELTRANE_PRECOMPILED_HEADERS)
    add_library(common_pch OBJECT "${CMAKE_SOURCE_DIR}/cmake/CommonHeaders.cpp")
    target_link_libraries(common_pch PRIVATE Qt6::Core project_warnings)
    target_precompile_headers(common_pch PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/CommonHeaders.h>")
endif()

function(veltrane_precompile_headers target)
    if(VELTRANE_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM common_pch)
    endif()
endfunction()

# The libraries compile their sources in batches of eight, one compiler run a batch: each run
# loads the precompiled header and instantiates the same Qt templates once instead of eight
# times, which takes the libraries' share of a clean build to well under half. A batch is one
# translation unit, so helpers in anonymous namespaces must have names of their own file-wide.
option(VELTRANE_UNITY_BUILD "Compile the libraries' sources in batches" ON)

function(veltrane_lean_library target)
    veltrane_precompile_headers(${target})
    if(VELTRANE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()
