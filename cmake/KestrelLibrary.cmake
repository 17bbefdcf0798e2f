# kc_add_library(<name> DEPS <targets...>)
# One static library per source folder: every .cpp of the calling folder (not its subfolders),
# headers reachable as "<folder>/<File>.h" from src/.
function(kc_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    if(ARG_SOURCES)
        set(sources ${ARG_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
        file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
        list(APPEND sources ${headers})
    endif()
    list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(NOT compiled)
        # A folder with headers only (or nothing yet) still takes part in the link graph.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# kc_add_test(<name> [DISPLAY] DEPS <targets...>)
# One GoogleTest binary per test folder, its cases registered one by one and run offscreen.
# DISPLAY binaries need a real X server: the whole binary runs as one test under its own
# xvfb-run (two screens' worth of desktop, RandR on), so the cases share one server.
function(kc_add_test name)
    cmake_parse_arguments(ARG "DISPLAY" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE
        KC_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    if(ARG_DISPLAY)
        find_program(XVFB_RUN xvfb-run REQUIRED)
        add_test(NAME ${name}
            COMMAND "${XVFB_RUN}" -a -s "-screen 0 2560x1440x24 +extension RANDR"
                    "$<TARGET_FILE:${name}>")
        # Real X servers and input: run alone so a loaded machine does not starve their event loops.
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 300 RUN_SERIAL TRUE)
    else()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            TEST_PREFIX "${name}."
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
