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
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# kc_add_test(<name> [DISPLAY] DEPS <targets...>)
# One GoogleTest binary per test folder. DISPLAY runs it under its own xvfb-run.
function(kc_add_test name)
    cmake_parse_arguments(ARG "DISPLAY" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        KC_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    if(ARG_DISPLAY)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb"
            TEST_PREFIX "${name}."
            DISCOVERY_TIMEOUT 60)
    else()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            TEST_PREFIX "${name}."
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
