# A screenshot that cannot be written (a full disk, stood in for by /dev/full; a missing
# folder) ends the run with a non-zero status and says what failed.
foreach(target /dev/full ${WORK}/no-such-folder/shot.png)
  file(REMOVE_RECURSE ${WORK}/data)
  execute_process(COMMAND ${PROGRAM} --headless --data-dir ${WORK}/data --frames 3 --screenshot ${target}
                  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "--screenshot ${target} exited 0")
  endif()
  if(NOT err MATCHES "cannot write ${target}")
    message(FATAL_ERROR "--screenshot ${target} did not say what failed:\n${err}")
  endif()
endforeach()
