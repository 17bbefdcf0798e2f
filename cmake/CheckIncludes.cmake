# Fails when a source includes a header of a library its target does not declare directly.
# Run as: cmake -DMANIFEST=<build>/include-manifest.cmake -DSOURCE_ROOT=<repo> -P CheckIncludes.cmake
# The manifest (written at configure time) lists each library, test and program with its
# sources and the kc_ libraries it names in its DEPS.

cmake_minimum_required(VERSION 3.25)

include("${MANIFEST}")

# Which library owns each header, by its include name below src/.
foreach(target IN LISTS KC_TARGETS)
    if(NOT KC_${target}_KIND STREQUAL "library")
        continue()
    endif()
    string(REPLACE "|" ";" sources "${KC_${target}_SOURCES}")
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.h$")
            file(RELATIVE_PATH name "${SOURCE_ROOT}/src" "${source}")
            string(MAKE_C_IDENTIFIER "${name}" key)
            set(OWNER_${key} ${target})
        endif()
    endforeach()
endforeach()

set(failures 0)
foreach(target IN LISTS KC_TARGETS)
    string(REPLACE "|" ";" sources "${KC_${target}_SOURCES}")
    string(REPLACE "|" ";" declared "${KC_${target}_DEPS}")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
            string(MAKE_C_IDENTIFIER "${included}" key)
            if(NOT DEFINED OWNER_${key})
                continue()  # a test's own helper, a generated file or not ours
            endif()
            set(owner ${OWNER_${key}})
            if(owner STREQUAL target OR owner IN_LIST declared)
                continue()
            endif()
            file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${source}")
            message(SEND_ERROR "${shown}: includes \"${included}\" of ${owner}, which ${target} does not declare")
            math(EXPR failures "${failures} + 1")
        endforeach()
    endforeach()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include(s) of undeclared libraries")
endif()
list(LENGTH KC_TARGETS count)
message(STATUS "includes checked in ${count} targets")
