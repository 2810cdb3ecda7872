# Helpers that give every library and test of the project the same shape.

include(${CMAKE_CURRENT_LIST_DIR}/VorlanPch.cmake)

# Generated moc and resource sources compiled without the sanitizers: their code is Qt's
# generator's, not ours, and instrumenting it found nothing (a test's translations resource
# took 5 s of CPU). They link with the instrumented code as any uninstrumented library does;
# a precompiled header made with the sanitizers does not fit them.
function(_vorlan_uninstrumented)
    if(VORLAN_SANITIZE)
        set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all"
                                    SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# vorlan_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [UNITY_BATCH <n>]
#                    [DEBUG_OPTIMIZATION <flag>])
# One shared library per folder: shared, so that classes registering themselves
# during static initialisation are never dropped by the linker.
# UNITY_BATCH gives the library batches of its own size instead of VORLAN_UNITY_BATCH_SIZE:
# a library whose sources all include the same heavy headers pays for them once per batch.
# DEBUG_OPTIMIZATION (-Og, -O1) optimises the library in Debug builds too: every test opens
# files through the parameter tree and the model and computes through Eigen, which unoptimised
# and instrumented run two to three times slower, while these libraries are a small share of
# what the build compiles. The sanitizers work as well on optimised code at these levels.
function(vorlan_add_library name)
    cmake_parse_arguments(ARG "" "UNITY_BATCH;DEBUG_OPTIMIZATION" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    if(ARG_DEBUG_OPTIMIZATION)
        target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:${ARG_DEBUG_OPTIMIZATION}>)
    endif()
    if(NOT ARG_UNITY_BATCH)
        set(ARG_UNITY_BATCH ${VORLAN_UNITY_BATCH_SIZE})
    endif()
    if(VORLAN_UNITY)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_UNITY_BATCH})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC vorlan_compile_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    # Keep a library that only registers classes linked even when the linker defaults to --as-needed.
    target_link_options(${name} INTERFACE "LINKER:--no-as-needed")
    _vorlan_use_pch(${name} library)
    _vorlan_uninstrumented(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp)
endfunction()

set(VORLAN_TEST_RUNTIME_DIR ${PROJECT_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${VORLAN_TEST_RUNTIME_DIR})
file(CHMOD ${VORLAN_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# Qt's test mode keeps settings and data below the home folder; one per build folder, so
# two builds running the same test never share (and clean up) each other's files.
set(VORLAN_TEST_HOME ${PROJECT_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${VORLAN_TEST_HOME})

# A shared fixture header with Q_OBJECT: its moc source is compiled once, into an object
# library of its own, and every test listing the header links those objects. Compiled per
# test, that source (which includes the fixture and so much of the model) cost a compile
# step in each of a hundred tests. The library takes the usage requirements of the first
# test's libraries, which include everything the fixture needs; the tests link their own
# libraries anyway. The objects go in as sources, not as a linked target, so that the
# tests' precompiled-header groups, which follow the linked targets, stay as they are.
function(_vorlan_test_fixture_moc name header)
    get_property(fixtures GLOBAL PROPERTY VORLAN_TEST_FIXTURE_MOCS)
    list(FIND fixtures "${header}" index)
    if(index EQUAL -1)
        get_filename_component(base ${header} NAME_WE)
        set(library vorlan_fixture_moc_${base})
        if(TARGET ${library})
            message(FATAL_ERROR "Two shared test fixtures named ${base}.h: ${header} and another; rename one")
        endif()
        set(moc_source ${CMAKE_CURRENT_BINARY_DIR}/${library}/moc_${base}.cpp)
        add_library(${library} OBJECT ${moc_source})
        set_target_properties(${library} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        target_link_libraries(${library} PRIVATE vorlan_compile_options Qt5::Test ${ARGN})
        qt5_generate_moc(${header} ${moc_source} TARGET ${library})
        _vorlan_uninstrumented(${moc_source})
        set_property(GLOBAL APPEND PROPERTY VORLAN_TEST_FIXTURE_MOCS "${header}")
        set_property(GLOBAL PROPERTY VORLAN_TEST_FIXTURE_MOC_${base} ${library})
    else()
        get_filename_component(base ${header} NAME_WE)
        get_property(library GLOBAL PROPERTY VORLAN_TEST_FIXTURE_MOC_${base})
    endif()
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${library}>)
    add_dependencies(${name} ${library})
endfunction()

# A test's moc runs as a plain custom command instead of AUTOMOC: the automatic tools' scan,
# predefinition and collection steps cost about four times what moc itself costs, on every
# test (tests have no forms or resources, so all three are off).
# A test source that includes "<name>.moc" gets that file; a listed header with Q_OBJECT
# (a shared fixture) brings the objects of its moc source, compiled once for all tests.
function(_vorlan_moc_test_sources name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_moc)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(path ${source} ABSOLUTE)
        get_filename_component(base ${source} NAME_WE)
        get_filename_component(extension ${source} LAST_EXT)
        if(extension STREQUAL ".cpp")
            file(STRINGS ${path} included REGEX "^#include \"${base}\\.moc\"")
            if(included)
                qt5_generate_moc(${path} ${moc_dir}/${base}.moc TARGET ${name})
                set_property(SOURCE ${path} APPEND PROPERTY OBJECT_DEPENDS ${moc_dir}/${base}.moc)
                target_include_directories(${name} PRIVATE ${moc_dir})
            endif()
        elseif(extension STREQUAL ".h")
            file(STRINGS ${path} declared REGEX "Q_OBJECT")
            if(declared)
                _vorlan_test_fixture_moc(${name} ${path} ${ARG_LIBS})
            endif()
        endif()
    endforeach()
endfunction()

# vorlan_add_test(<name> SOURCES ... [LIBS ...] [XVFB] [FAST_UNWIND] [TIMEOUT <s>])
# A QtTest executable run by ctest. Without XVFB it runs on the offscreen platform;
# with XVFB it gets a real X display (needed by OpenGL/VTK rendering).
# Allocation stacks are recorded with the fast unwinder, several times quicker under the
# address sanitizer (the slow one cost GUI tests half their CPU and the model's tests up to
# ten times). It stops at the first library built without frame pointers, but a leak's
# stack still holds the caller inside the library that allocated, which is what the
# suppressions name. A test under a real X display (XVFB: OpenGL, whose driver allocates
# through libraries of its own) keeps the slow unwinder unless it asks for FAST_UNWIND.
function(vorlan_add_test name)
    cmake_parse_arguments(ARG "XVFB;FAST_UNWIND" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_XVFB)
        set(ARG_FAST_UNWIND TRUE)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE vorlan_compile_options Qt5::Test ${ARG_LIBS})
    _vorlan_moc_test_sources(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
    _vorlan_use_pch(${name} test)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_target_properties(${name} PROPERTIES VORLAN_TEST_XVFB "${ARG_XVFB}" VORLAN_TEST_TIMEOUT ${ARG_TIMEOUT}
                                             VORLAN_TEST_FAST_UNWIND "${ARG_FAST_UNWIND}")
    _vorlan_register_test(${name} ${name} "")
endfunction()

# vorlan_add_test_part(<name> OF <test executable> PART <n>)
# Runs a test executable made by vorlan_add_test a second time as its own ctest entry, with
# VORLAN_TEST_PART=<n> in its environment (the executable's own entry gets 1): a long test
# picks its rows by that number, so that each entry stays short under the sanitizers while
# the source is compiled once.
function(vorlan_add_test_part name)
    cmake_parse_arguments(ARG "" "OF;PART" "" ${ARGN})
    if(NOT TARGET ${ARG_OF} OR NOT ARG_PART)
        message(FATAL_ERROR "vorlan_add_test_part(${name}): OF <test executable> and PART <n> are needed")
    endif()
    set_property(TEST ${ARG_OF} APPEND PROPERTY ENVIRONMENT "VORLAN_TEST_PART=1")
    _vorlan_register_test(${name} ${ARG_OF} "VORLAN_TEST_PART=${ARG_PART}")
endfunction()

function(_vorlan_register_test name executable extra_environment)
    get_target_property(xvfb ${executable} VORLAN_TEST_XVFB)
    get_target_property(timeout ${executable} VORLAN_TEST_TIMEOUT)
    get_target_property(fast_unwind ${executable} VORLAN_TEST_FAST_UNWIND)
    if(xvfb)
        add_test(NAME ${name}
                 COMMAND xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" $<TARGET_FILE:${executable}>)
        set(platform "")
    else()
        add_test(NAME ${name} COMMAND ${executable})
        set(platform "QT_QPA_PLATFORM=offscreen")
    endif()
    set(sanitizer_dir ${PROJECT_SOURCE_DIR}/cmake/sanitizers)
    if(fast_unwind)
        set(unwind 1)
    else()
        set(unwind 0)
    endif()
    # Qt is not built with the thread sanitizer: the copies it makes inside its own
    # code, of events and queued arguments it hands between threads under locks the
    # sanitizer cannot see, are left unchecked (ignore_noninstrumented_modules).
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${timeout}
        ENVIRONMENT "${platform};HOME=${VORLAN_TEST_HOME};XDG_RUNTIME_DIR=${VORLAN_TEST_RUNTIME_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:fast_unwind_on_malloc=${unwind};LSAN_OPTIONS=suppressions=${sanitizer_dir}/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${sanitizer_dir}/ubsan.supp;TSAN_OPTIONS=suppressions=${sanitizer_dir}/tsan.supp:halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1")
    if(extra_environment)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "${extra_environment}")
    endif()
endfunction()
