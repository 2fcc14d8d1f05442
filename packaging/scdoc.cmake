# Writes the manual page PAGE from its scdoc source SOURCE with the scdoc
# program SCDOC; run as a script so that no shell is needed for the input and
# output. scdoc dates the page by SOURCE_DATE_EPOCH when it is set.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${PAGE})
    message(FATAL_ERROR "scdoc failed on ${SOURCE}: ${result}")
endif()
