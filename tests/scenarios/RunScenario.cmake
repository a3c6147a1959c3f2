# Runs one headless script through the real program and checks how it ended.
#   cmake -DPROGRAM=tiny-isles -DSCRIPT=x.script -DWORK=dir -P RunScenario.cmake
# A script's header lines set the expectation:
#   # args: --clock 2026-12-23T10:00:00      extra options for the program
#   # exit: 2                                 the exit status expected (default 0)
#   # stderr: some text                       text the program's messages must contain
#   # file: settings.sqlite                   a file the data folder must hold afterwards
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${SCRIPT} header REGEX "^# (args|exit|stderr|file):")
set(args "")
set(expect_exit 0)
set(expect_stderr "")
set(expect_files "")
foreach(line ${header})
  if(line MATCHES "^# args: (.*)$")
    separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND args ${more})
  elseif(line MATCHES "^# exit: ([0-9]+)")
    set(expect_exit ${CMAKE_MATCH_1})
  elseif(line MATCHES "^# stderr: (.*)$")
    list(APPEND expect_stderr "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# file: (.*)$")
    list(APPEND expect_files "${CMAKE_MATCH_1}")
  endif()
endforeach()
execute_process(
  COMMAND ${PROGRAM} --headless --data-dir ${WORK}/data --seed 1 --script ${SCRIPT} ${args}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
if(NOT status STREQUAL expect_exit)
  message(FATAL_ERROR "exit status ${status}, expected ${expect_exit}\n${err}")
endif()
foreach(text ${expect_stderr})
  string(FIND "${err}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the program's messages lack \"${text}\":\n${err}")
  endif()
endforeach()
foreach(f ${expect_files})
  if(NOT EXISTS ${WORK}/data/${f})
    message(FATAL_ERROR "the data folder has no ${f}")
  endif()
endforeach()
