# An output that cannot be written (a full disk, stood in for by /dev/full; a missing folder)
# ends the run with a non-zero status and says what failed: the screenshot at the end, the
# log, and a script's screenshot and dumped save.
function(expect_failure what target)
  file(REMOVE_RECURSE ${WORK}/data)
  execute_process(COMMAND ${PROGRAM} --headless --data-dir ${WORK}/data --frames 3 ${ARGN}
                  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "${what} to ${target} exited 0")
  endif()
  if(NOT err MATCHES "cannot (write|open) (the log file )?${target}")
    message(FATAL_ERROR "${what} to ${target} did not say what failed:\n${err}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
foreach(target /dev/full ${WORK}/no-such-folder/out)
  expect_failure("--screenshot" ${target} --screenshot ${target})
  expect_failure("--log" ${target} --log ${target})
  foreach(command screenshot dump-save)
    file(WRITE ${WORK}/${command}.script "frames 2\n${command} ${target}\n")
    expect_failure("a script's ${command}" ${target} --script ${WORK}/${command}.script)
  endforeach()
endforeach()
