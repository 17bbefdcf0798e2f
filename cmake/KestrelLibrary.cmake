# Libraries, tests and the include check.
#
# Every library sees only the headers of the libraries it links: its public include root is a
# folder of its own in the build tree holding a link to each of its headers under its
# "<folder>/<File>.h" name, so an include of a library that is not linked fails to compile.
# The include check (the test "kc.includes") is stricter still: every project include of a
# library, test or benchmark must name its own folder or a library it declares directly, so
# a dependency that only arrives through another library is caught too.

set(KC_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/include")
file(REMOVE_RECURSE "${KC_INCLUDE_ROOT}")
set(KC_MANIFEST "${CMAKE_BINARY_DIR}/include-manifest.cmake")
file(WRITE "${KC_MANIFEST}" "# target;folder;sources;declared libraries, one list each\n")

# Appends one target's record to the manifest the include check reads.
function(kc_record_target name kind sources deps)
    list(FILTER deps INCLUDE REGEX "^kc_")
    string(REPLACE ";" "|" sources_text "${sources}")
    string(REPLACE ";" "|" deps_text "${deps}")
    file(APPEND "${KC_MANIFEST}"
        "list(APPEND KC_TARGETS ${name})\n"
        "set(KC_${name}_KIND \"${kind}\")\n"
        "set(KC_${name}_SOURCES \"${sources_text}\")\n"
        "set(KC_${name}_DEPS \"${deps_text}\")\n")
endfunction()

# Gives `name` its include root: a link for each header among `sources`, under its path below
# src/ ("capture/view/CaptureOverlayPanel.h").
function(kc_export_headers name scope sources)
    set(root "${KC_INCLUDE_ROOT}/${name}")
    file(MAKE_DIRECTORY "${root}")
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.h$")
            file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/src" "${source}")
            get_filename_component(folder "${root}/${relative}" DIRECTORY)
            file(MAKE_DIRECTORY "${folder}")
            file(CREATE_LINK "${source}" "${root}/${relative}" SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${name} ${scope} "${root}")
endfunction()

# kc_compile_in_batches(<target> <batch size> <sources>): the target's sources compiled that many
# to one translation unit (a unity build), or one by one for a batch size of 0.
# Xlib's macros (None, Bool, Status, Unsorted...) break the Qt headers of whatever file follows
# in the same unit, so a file that reaches X11 is compiled alone.
function(kc_compile_in_batches name batch sources)
    if(NOT batch)
        return()
    endif()
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            file(STRINGS "${source}" x11_includes REGEX "#include [<\"][^>\"]*(X11|x11|xcb|WindowBelow)")
            if(x11_includes)
                set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()

# kc_add_library(<name> DEPS <targets...> [SOURCES <files...>])
# One static library per source folder: every .cpp and .h of the calling folder (not its
# subfolders), headers reachable as "<folder>/<File>.h" by the libraries that link it.
function(kc_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    if(ARG_SOURCES)
        set(sources ${ARG_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
                                            "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    endif()
    list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")
    list(TRANSFORM sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(NOT compiled)
        # A folder with headers only (or nothing yet) still takes part in the link graph.
        add_library(${name} INTERFACE)
        kc_export_headers(${name} INTERFACE "${sources}")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    else()
        add_library(${name} STATIC ${sources})
        kc_compile_in_batches(${name} "${KC_UNITY_SOURCES}" "${sources}")
        kc_export_headers(${name} PUBLIC "${sources}")
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        set_property(GLOBAL APPEND PROPERTY KC_PCH_TARGETS "${name}:code")
    endif()
    kc_record_target(${name} library "${sources}" "${ARG_DEPS}")
endfunction()

# The tests' own code at -O1: much quicker to compile than the build's -O2 and still quick to
# run; the code under test keeps the build's level. Under the sanitizers, whose instrumentation
# makes optimising slow, at -O0: the code under test stays at -O1 there.
if(KC_SANITIZE)
    set(KC_TEST_OPTIONS -O0)
else()
    set(KC_TEST_OPTIONS -O1)
endif()

# The back ends that the program opens as modules, for the tests: their static libraries (whose
# headers tests of a backend include) and the modules themselves, linked so that a service
# made through the module loader finds its module already in the process.
set(KC_TEST_BACKENDS kc_platform_movies kc_platform_text kc_platform_faces kc_platform_heif kc_platform_pdf)

# kc_add_test(<name> [DISPLAY] [NO_MODULES] DEPS <targets...>)
# One GoogleTest binary per test folder, its cases registered one by one and run offscreen.
# DISPLAY binaries need a real X server: the whole binary runs as one test on a test desktop of
# its own (two screens' worth, RandR on), so the cases share one server.
# NO_MODULES leaves the back-end modules out, for tests of the module loader itself.
function(kc_add_test name)
    cmake_parse_arguments(ARG "DISPLAY;NO_MODULES" "" "DEPS" ${ARGN})
    set(links_modules FALSE)
    if(NOT ARG_NO_MODULES)
        list(APPEND ARG_DEPS ${KC_TEST_BACKENDS} ${KC_BACKEND_MODULES})
        set(links_modules TRUE)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${KC_TEST_OPTIONS})
    kc_compile_in_batches(${name} "${KC_UNITY_TESTS}" "${sources}")
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    if(links_modules)
        # Kept though no symbol of theirs is named: the loader finds them in the process.
        target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
    endif()
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE
        KC_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    kc_record_target(${name} test "${sources};${headers}" "${ARG_DEPS}")
    set_property(GLOBAL APPEND PROPERTY KC_PCH_TARGETS "${name}:test")
    if(ARG_DISPLAY)
        kc_add_desktop_test(${name} SCREEN 2560x1440x24 SERVER_ARGS +extension RANDR TIMEOUT 300
            COMMAND "$<TARGET_FILE:${name}>")
    else()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                # The session bus a test starts for itself (tests/support/PrivateSessionBus.h).
                ENVIRONMENT_MODIFICATION "KC_SESSION_BUS_CONFIG=set:${PROJECT_SOURCE_DIR}/tests/support/session-bus.conf"
                # A test that finds no backend to run against (no Vulkan device, no sound server)
                # shows as skipped in ctest's summary, never as passed.
                SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
            TEST_PREFIX "${name}."
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

# kc_add_desktop_test(<name> SCREEN <WxHxD> [SERVER_ARGS <args...>] TIMEOUT <seconds>
#                     COMMAND <command...>)
# A test that needs a real X server: the command runs through tests/support/test-desktop.sh on
# an Xvfb of its own (its display number picked by the server), with a private home, runtime
# and temporary folder and no session bus, so such tests run beside each other and the rest.
# Each counts as two processors for ctest -j: the server and the program under test both work.
function(kc_add_desktop_test name)
    cmake_parse_arguments(ARG "" "SCREEN;TIMEOUT" "SERVER_ARGS;COMMAND" ${ARGN})
    find_program(XVFB_PROGRAM Xvfb REQUIRED)
    add_test(NAME ${name}
        COMMAND bash "${PROJECT_SOURCE_DIR}/tests/support/test-desktop.sh" ${ARG_SCREEN} ${ARG_SERVER_ARGS}
                -- ${ARG_COMMAND})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=xcb"
        TIMEOUT ${ARG_TIMEOUT}
        PROCESSORS 2
        # The desktop tests are the longest: started first, the run's wall time comes close to
        # its slowest test rather than to that test after everything else.
        COST ${ARG_TIMEOUT})
endfunction()

# kc_add_executable(<name> [BACKENDS] SOURCES <files...> DEPS <targets...>)
# A program or benchmark binary, recorded for the include check. BACKENDS links the back ends
# that the program opens as modules, as tests do (benchmarks of a backend).
function(kc_add_executable name)
    cmake_parse_arguments(ARG "BACKENDS" "" "DEPS;SOURCES" ${ARGN})
    if(ARG_BACKENDS)
        list(APPEND ARG_DEPS ${KC_TEST_BACKENDS} ${KC_BACKEND_MODULES})
    endif()
    list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_BACKENDS)
        target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    kc_record_target(${name} program "${ARG_SOURCES}" "${ARG_DEPS}")
    set_property(GLOBAL APPEND PROPERTY KC_PCH_TARGETS "${name}:code")
endfunction()

# The include check, run by ctest: scripts/check-includes.cmake over the manifest.
function(kc_add_include_check)
    add_test(NAME kc.includes
        COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${KC_MANIFEST}
                -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}
                -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake")
endfunction()
