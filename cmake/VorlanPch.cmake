# Precompiled headers for the project's libraries and tests.
#
# vorlan_add_library and vorlan_add_test put their target on a list; once every folder is
# read (so that links added after the target was made count too), the targets are grouped
# by everything that changes how a precompiled header compiles: the role (library or test),
# what the libraries they link, directly or not, give the compiler that the precompiled
# headers can see (options, the QT_*_LIB definitions, Qt's include folders), and their own
# compile options and Qt or reserved definitions. One target of each group precompiles the
# headers; the others reuse that binary header. A wrong grouping cannot pass unseen: the
# compiler refuses a binary header made with other settings (-Winvalid-pch, an error with VORLAN_WERROR).
# A group's headers follow the Qt modules and libraries it links, from the table below.
#
# Every source still includes what it uses: with VORLAN_PCH=OFF the build does the same
# without precompiled headers. A target opts out with set_property(TARGET t PROPERTY VORLAN_PCH OFF).

# <role>=<linked target>|<header>|...: what the sources of nearly every target linking it include.
# Measured with GCC 12 on the sanitizer build: loading a binary header costs about 1.5 s of
# CPU per file (it is 80 to 160 MB), and a file still instantiates the header's templates
# itself, so a header pays only where it saves more parsing than that. The test header
# (all of QtCore and QtTest, which nearly every test includes) saves 3 to 5 s a file; the
# libraries' sources include a few Qt headers each and took more CPU with a binary header
# than without, so they precompile only when VORLAN_PCH_LIBRARIES is on. Eigen's core in the
# test header (about three tests in five include it) took one model test from 21 to 19 CPU s,
# but the tests without it paid for loading a header a quarter larger: built side by side
# with and without it, the 29 base tests took 287 s against 235 s of CPU, 11 geometry tests
# 121 s against 122 s. So it stays out.
set(_vorlan_pch_table
    "test=Qt5::Test|<QtTest/QtTest>"
    "library=Qt5::Core|<algorithm>|<functional>|<memory>|<QtCore/QByteArray>|<QtCore/QCoreApplication>|<QtCore/QHash>|<QtCore/QList>|<QtCore/QObject>|<QtCore/QString>|<QtCore/QStringList>|<QtCore/QVariant>|<QtCore/QVector>"
    "library=Qt5::Xml|<QtXml/QDomDocument>|<QtXml/QDomElement>")

function(_vorlan_use_pch name role)
    if(NOT VORLAN_PCH OR (role STREQUAL "library" AND NOT VORLAN_PCH_LIBRARIES))
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY VORLAN_PCH_TARGETS ${name})
    set_property(TARGET ${name} PROPERTY VORLAN_PCH_ROLE ${role})
    get_property(deferred GLOBAL PROPERTY VORLAN_PCH_DEFERRED)
    if(NOT deferred)
        set_property(GLOBAL PROPERTY VORLAN_PCH_DEFERRED TRUE)
        cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _vorlan_assign_pch)
    endif()
endfunction()

# Every target that <name> links, directly or through the interfaces of what it links, sorted,
# in <out>; in <out>_usage, what of those targets' compile interface can reach a precompiled header.
function(_vorlan_link_closure name out)
    get_target_property(queue ${name} LINK_LIBRARIES)
    if(NOT queue)
        set(queue "")
    endif()
    set(seen "")
    while(queue)
        list(POP_FRONT queue item)
        # A link that only matters to the linker still brings its compile interface.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item STREQUAL "" OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${item}")
        if(TARGET "${item}")
            get_target_property(aliased "${item}" ALIASED_TARGET)
            if(aliased)
                list(APPEND queue "${aliased}")
            endif()
            get_target_property(interface "${item}" INTERFACE_LINK_LIBRARIES)
            if(interface)
                list(APPEND queue ${interface})
            endif()
        endif()
    endwhile()
    list(SORT seen)
    # Only what can change how a precompiled header compiles: every option and language
    # feature, the definitions Qt's and the standard library's headers may read, and Qt's
    # include folders. Our libraries' folders and definitions (and VTK's and Eigen's) never
    # reach those headers; keyed on them, nearly every new combination of linked libraries
    # made a group of its own, and so a binary header of 10 to 17 s of CPU.
    set(usage "")
    foreach(item IN LISTS seen)
        if(NOT TARGET "${item}")
            continue()
        endif()
        foreach(property INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_FEATURES INTERFACE_COMPILE_DEFINITIONS)
            get_target_property(value "${item}" ${property})
            if(value AND property STREQUAL "INTERFACE_COMPILE_DEFINITIONS")
                list(FILTER value INCLUDE REGEX "^(QT_|_)")
            endif()
            if(value)
                list(APPEND usage ${value})
            endif()
        endforeach()
        if(item MATCHES "^Qt5::")
            foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
                get_target_property(value "${item}" ${property})
                if(value)
                    list(APPEND usage ${value})
                endif()
            endforeach()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES usage)
    list(SORT usage)
    set(${out} "${seen}" PARENT_SCOPE)
    set(${out}_usage "${usage}" PARENT_SCOPE)
endfunction()

function(_vorlan_assign_pch)
    get_property(targets GLOBAL PROPERTY VORLAN_PCH_TARGETS)
    set(groups "")
    foreach(name IN LISTS targets)
        get_target_property(enabled ${name} VORLAN_PCH)
        if(NOT enabled AND NOT enabled STREQUAL "enabled-NOTFOUND")
            continue()
        endif()
        get_target_property(role ${name} VORLAN_PCH_ROLE)
        _vorlan_link_closure(${name} closure)
        get_target_property(options ${name} COMPILE_OPTIONS)
        get_target_property(definitions ${name} COMPILE_DEFINITIONS)
        # The project's own definitions (a test's data folder, say) never reach Qt's or the
        # standard library's headers; Qt's and reserved ones can.
        set(header_definitions "")
        foreach(definition IN LISTS definitions)
            if(definition MATCHES "^(QT_|_)")
                list(APPEND header_definitions "${definition}")
            endif()
        endforeach()
        # A shared library's export macro is defined in its binary header as well, and the
        # compiler refuses a binary header with a macro the compiling file lacks: so each
        # library keeps a group of its own.
        set(export_symbol "")
        get_target_property(type ${name} TYPE)
        if(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
            get_target_property(export_symbol ${name} DEFINE_SYMBOL)
            if(NOT export_symbol)
                set(export_symbol "${name}_EXPORTS")
            endif()
        endif()
        string(SHA1 key "${role}|${closure_usage}|${options}|${header_definitions}|${export_symbol}")
        string(SUBSTRING ${key} 0 12 key)
        if(NOT key IN_LIST groups)
            list(APPEND groups ${key})
            set(group_${key}_closure "${closure}")
            set(group_${key}_role ${role})
        endif()
        # A member with definitions of its own would leave them in the shared header: others first.
        if(definitions)
            list(APPEND group_${key}_late ${name})
        else()
            list(APPEND group_${key}_early ${name})
        endif()
    endforeach()

    set(owners 0)
    foreach(key IN LISTS groups)
        set(headers "")
        foreach(row IN LISTS _vorlan_pch_table)
            string(REPLACE "|" ";" row "${row}")
            list(POP_FRONT row linked)
            string(REPLACE "=" ";" linked "${linked}")
            list(POP_FRONT linked row_role)
            if(row_role STREQUAL group_${key}_role AND linked IN_LIST group_${key}_closure)
                list(APPEND headers ${row})
            endif()
        endforeach()
        if(NOT headers)
            continue()
        endif()
        set(members ${group_${key}_early} ${group_${key}_late})
        list(POP_FRONT members owner)
        target_precompile_headers(${owner} PRIVATE ${headers})
        foreach(member IN LISTS members)
            set_property(TARGET ${member} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${owner})
        endforeach()
        list(LENGTH members shared)
        message(VERBOSE "Precompiled headers of ${owner}, shared with ${shared} more: ${headers}")
        math(EXPR owners "${owners} + 1")
    endforeach()
    list(LENGTH targets count)
    message(STATUS "Precompiled headers: ${owners} for ${count} targets")
endfunction()
