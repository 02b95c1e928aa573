# The manual page as text for the Windows zip: doc/quendrax.6 with its Windows parts (-rwindows=1),
# with CR LF line ends and no overstrike or escapes.
#   cmake -DGROFF=groff -DPAGE=doc/quendrax.6 -DOUTPUT=MANUAL.txt -P windows/manual.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${GROFF} -man -Tutf8 -P-cbou -rwindows=1 ${PAGE}
  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status OR errors)
  message(FATAL_ERROR "groff could not render ${PAGE} (status ${status}): ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
