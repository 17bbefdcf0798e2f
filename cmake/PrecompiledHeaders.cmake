# Precompiled headers: the standard library, Qt Core, Gui and Widgets and the JSON library, which
# take about 5 s to parse in every translation unit and under a second once precompiled. Two
# headers are built, one with the code's options and one with the tests' (their optimisation
# level differs, and GCC refuses a header built at another level), and every target that reaches
# Qt reuses the one of its kind. GCC checks each use: a header it can't use is reported
# (-Winvalid-pch) and the unit parses the headers itself.
#
# A unit then sees these headers whether or not it includes them; KC_PRECOMPILED_HEADERS=OFF
# builds without, which shows an include that was forgotten.

option(KC_PRECOMPILED_HEADERS "Precompile the standard library, Qt and JSON headers" ON)

set(KC_PCH_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstdlib> <expected> <filesystem>
    <functional> <limits> <map> <memory> <mutex> <optional> <string> <string_view> <utility>
    <vector>
    <QtCore/QObject> <QtCore/QPointer> <QtCore/QRectF> <QtCore/QString> <QtCore/QTimer>
    <QtGui/QImage> <QtGui/QPainter> <QtGui/QPainterPath>
    <QtWidgets/QApplication> <QtWidgets/QWidget>
    <nlohmann/json.hpp>)

# pulse's flags define _REENTRANT, which the C library's headers test (GNU libc treats it as a
# synonym for a POSIX level it already selects), so a header built without it would be refused
# wherever pulse is linked: every unit defines it.
if(KC_PRECOMPILED_HEADERS)
    add_compile_definitions(_REENTRANT)
endif()

# The header of each kind, on a library of no code of its own.
function(kc_add_precompiled_header name)
    cmake_parse_arguments(ARG "" "" "OPTIONS;LINKS;HEADERS" ${ARGN})
    add_library(${name} OBJECT "${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeader.cpp")
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
    # Qt's headers and definitions without its module marks (QT_WIDGETS_LIB...): GCC refuses a
    # header built with a mark where it is missing, and takes one built without wherever it is
    # present.
    foreach(module Core Gui Widgets)
        target_include_directories(${name} SYSTEM PRIVATE
            $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json ${ARG_LINKS})
    target_precompile_headers(${name} PRIVATE ${KC_PCH_HEADERS} ${ARG_HEADERS})
endfunction()

# Whether `target` links Qt, directly or through the libraries it links.
function(kc_reaches_qt target result)
    get_property(known GLOBAL PROPERTY KC_REACHES_QT_${target} SET)
    if(known)
        get_property(reaches GLOBAL PROPERTY KC_REACHES_QT_${target})
        set(${result} ${reaches} PARENT_SCOPE)
        return()
    endif()
    set(reaches FALSE)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
        get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
        if(link MATCHES "^Qt6::")
            set(reaches TRUE)
        elseif(link MATCHES "^kc_" AND TARGET ${link})
            kc_reaches_qt(${link} link_reaches)
            if(link_reaches)
                set(reaches TRUE)
            endif()
        endif()
        if(reaches)
            break()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY KC_REACHES_QT_${target} ${reaches})
    set(${result} ${reaches} PARENT_SCOPE)
endfunction()

# kc_use_precompiled_headers(<test options...>): called once every target is defined; each
# library, program and test that reaches Qt takes the header of its kind.
function(kc_use_precompiled_headers)
    if(NOT KC_PRECOMPILED_HEADERS)
        return()
    endif()
    kc_add_precompiled_header(kc_pch_code)
    if(TARGET GTest::gtest)
        kc_add_precompiled_header(kc_pch_tests OPTIONS ${ARGN} LINKS GTest::gtest GTest::gmock
            HEADERS <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    get_property(targets GLOBAL PROPERTY KC_PCH_TARGETS)
    foreach(entry IN LISTS targets)
        string(REPLACE ":" ";" entry "${entry}")
        list(GET entry 0 target)
        list(GET entry 1 kind)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()
        kc_reaches_qt(${target} reaches)
        if(NOT reaches)
            continue()
        endif()
        # Units that parse their headers themselves: those with options of their own (a header
        # built at another optimisation level can even crash the compiler), and those including
        # GLib, whose headers name struct members "signals", which Qt's keywords replace once
        # Qt's headers come first.
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.cpp$" AND EXISTS "${source}")
                file(STRINGS "${source}" glib_includes REGEX "#include <(glib|gio|libsecret)")
                get_source_file_property(options "${source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
                if(glib_includes OR options)
                    set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
                        PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
                endif()
            endif()
        endforeach()
        if(kind STREQUAL "test")
            target_precompile_headers(${target} REUSE_FROM kc_pch_tests)
        else()
            target_precompile_headers(${target} REUSE_FROM kc_pch_code)
        endif()
    endforeach()
endfunction()
