# Fails when PROGRAM names one of the libraries that only the back-end modules may load
# (FFmpeg, Tesseract, OpenCV, libheif, Poppler, the speech engines) among the shared libraries
# it needs: they are opened on first use, never at start.
execute_process(COMMAND "${READELF}" -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
set(forbidden "libav|libsw|libpostproc|libtesseract|liblept|libopencv|libheif|libpoppler|libpocketsphinx|libsphinxbase|libgomp")
foreach(entry IN LISTS needed)
    if(entry MATCHES "\\[(${forbidden})")
        message(FATAL_ERROR "${PROGRAM} links a module's library at start: ${entry}")
    endif()
endforeach()
list(LENGTH needed count)
message(STATUS "${PROGRAM} needs ${count} shared libraries, none of the modules' own")
