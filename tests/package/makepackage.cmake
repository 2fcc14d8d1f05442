# Makes the Debian package of the build with cpack into OUTPUT and unpacks it
# into ROOT with dpkg-deb, as the package's tests expect them; nothing is
# installed on the machine. Run as cmake -P with CPACK, CONFIG (the build's
# CPackConfig.cmake), DPKG_DEB, PACKAGE (the file cpack makes), OUTPUT, ROOT.
file(REMOVE_RECURSE ${OUTPUT} ${ROOT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed: ${result}")
endif()
if(NOT EXISTS ${PACKAGE})
    message(FATAL_ERROR "cpack made no ${PACKAGE}")
endif()
execute_process(COMMAND ${DPKG_DEB} -x ${PACKAGE} ${ROOT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x failed: ${result}")
endif()
