# Compiler settings shared by every target of the project.

option(VORLAN_CCACHE "Compile through ccache when it is installed" ON)
option(VORLAN_PCH "Precompile the Qt headers that nearly every test includes" ON)
option(VORLAN_PCH_LIBRARIES "Precompile common Qt and standard headers for the libraries too" OFF)
option(VORLAN_UNITY "Compile each library's sources in batches, one translation unit per batch" ON)
set(VORLAN_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a library's unity build")
set(VORLAN_LINKER auto CACHE STRING
    "Linker: auto (mold if it works, else lld, else the compiler's default), mold, lld or default")
set_property(CACHE VORLAN_LINKER PROPERTY STRINGS auto mold lld default)

find_program(CCACHE_PROGRAM ccache)
if(VORLAN_CCACHE AND CCACHE_PROGRAM)
    if(VORLAN_PCH)
        # ccache caches files compiled with a precompiled header only with this sloppiness:
        # it cannot see the macros or time stamps inside the binary header, and needs not to,
        # since it hashes the header's text and the binary header is rebuilt from that text.
        set(_vorlan_launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
    else()
        set(_vorlan_launcher ${CCACHE_PROGRAM})
    endif()
    set(CMAKE_C_COMPILER_LAUNCHER ${_vorlan_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_vorlan_launcher})
endif()

if(VORLAN_SANITIZE AND VORLAN_TSAN)
    message(FATAL_ERROR "VORLAN_SANITIZE and VORLAN_TSAN cannot be combined")
endif()

add_library(vorlan_compile_options INTERFACE)
target_compile_options(vorlan_compile_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<BOOL:${VORLAN_WERROR}>:-Werror>)
# Nothing replaces our libraries' functions at load time: an optimised build may then call
# and inline them within a library directly instead of through the call table (a sixth of
# the instructions of a wide change of the tree went there). Qt already makes every
# program position independent (-fPIC), so no program holds a copy of a library's data.
target_compile_options(vorlan_compile_options INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-fno-semantic-interposition>)
target_compile_definitions(vorlan_compile_options INTERFACE
    QT_NO_FOREACH QT_DEPRECATED_WARNINGS
    QT_DISABLE_DEPRECATED_BEFORE=0x050F00)

if(VORLAN_SANITIZE)
    set(_vorlan_sanitize -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_compile_options(vorlan_compile_options INTERFACE ${_vorlan_sanitize})
    target_link_options(vorlan_compile_options INTERFACE ${_vorlan_sanitize})
endif()
if(VORLAN_TSAN)
    target_compile_options(vorlan_compile_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(vorlan_compile_options INTERFACE -fsanitize=thread)
endif()

# The sanitizer build is for running the tests, not for stepping through them: line tables
# and function names (-g1) are all a sanitizer report uses, and writing and linking the
# descriptions of every type and local variable is a large share of that build's cost.
if(VORLAN_SANITIZE OR VORLAN_TSAN)
    set(_vorlan_debug_level_default 1)
else()
    set(_vorlan_debug_level_default "")
endif()
set(VORLAN_DEBUG_LEVEL "${_vorlan_debug_level_default}" CACHE STRING
    "Debug information level of builds that have debug information (1 = line tables only; empty = the build type's own)")
if(VORLAN_DEBUG_LEVEL MATCHES "^[0-3]$")
    target_compile_options(vorlan_compile_options INTERFACE
        $<$<CONFIG:Debug,RelWithDebInfo>:-g${VORLAN_DEBUG_LEVEL}>)
elseif(NOT VORLAN_DEBUG_LEVEL STREQUAL "")
    message(FATAL_ERROR "VORLAN_DEBUG_LEVEL must be empty or one of 0 1 2 3, not '${VORLAN_DEBUG_LEVEL}'")
endif()

# A faster linker where one is installed: linking the many sanitized test programs is a
# large part of the build. The compiler's default linker is the fallback, so a machine
# without mold or lld builds all the same.
set(_vorlan_linker "")
if(VORLAN_LINKER STREQUAL "auto")
    set(_vorlan_linker_candidates mold lld)
elseif(VORLAN_LINKER MATCHES "^(mold|lld)$")
    set(_vorlan_linker_candidates ${VORLAN_LINKER})
elseif(VORLAN_LINKER STREQUAL "default")
    set(_vorlan_linker_candidates "")
else()
    message(FATAL_ERROR "VORLAN_LINKER must be auto, mold, lld or default, not '${VORLAN_LINKER}'")
endif()
include(CheckLinkerFlag)
foreach(candidate IN LISTS _vorlan_linker_candidates)
    if(candidate STREQUAL "lld")
        set(program_names ld.lld lld)
    else()
        set(program_names ${candidate} ld.${candidate})
    endif()
    string(TOUPPER ${candidate} upper)
    find_program(VORLAN_${upper}_PROGRAM NAMES ${program_names})
    if(VORLAN_${upper}_PROGRAM)
        # Cached per program found, so installing the linker later is noticed on the next configure.
        check_linker_flag(CXX "-fuse-ld=${candidate}" VORLAN_LINKER_${upper}_WORKS)
        if(VORLAN_LINKER_${upper}_WORKS)
            set(_vorlan_linker ${candidate})
            break()
        endif()
    endif()
endforeach()
if(_vorlan_linker)
    target_link_options(vorlan_compile_options INTERFACE -fuse-ld=${_vorlan_linker})
    message(STATUS "Vorlan links with ${_vorlan_linker}")
elseif(NOT VORLAN_LINKER MATCHES "^(auto|default)$")
    message(FATAL_ERROR "VORLAN_LINKER is ${VORLAN_LINKER}, but that linker is not installed or does not work")
else()
    message(STATUS "Vorlan links with the compiler's default linker")
endif()
