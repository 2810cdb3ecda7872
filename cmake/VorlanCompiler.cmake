# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

if(VORLAN_SANITIZE AND VORLAN_TSAN)
    message(FATAL_ERROR "VORLAN_SANITIZE and VORLAN_TSAN cannot be combined")
endif()

add_library(vorlan_compile_options INTERFACE)
target_compile_options(vorlan_compile_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<BOOL:${VORLAN_WERROR}>:-Werror>)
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
