# Fails when PROGRAM needs a shared library whose name matches FORBIDDEN (a regular expression):
# run after tasklane-cli is linked, so that a change that brings such a library back into its
# start breaks the build instead of slowing every command down unseen.
#   cmake -DREADELF=... -DPROGRAM=... -DFORBIDDEN=... -P check_needed.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
    if(entry MATCHES "${FORBIDDEN}")
        message(FATAL_ERROR "${PROGRAM} needs a library it must load only on demand: ${entry}")
    endif()
endforeach()
