# Broken content files, each put into a copy of the shipped assets in turn: the strict
# check names the file and JSON path and fails; the game stops with status 3 before it
# saves anything, so the player's record is what it was.
#   -DPROGRAM=tiny-isles -DASSETS=staged assets -DWORK=scratch folder -DPYTHON=python3
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${ASSETS}/ DESTINATION ${WORK}/assets)
set(data ${WORK}/data)

function(stored_save out)
  execute_process(COMMAND ${PYTHON} -c
    "import sqlite3,sys; r=sqlite3.connect(sys.argv[1]).execute(\"SELECT value FROM prefs WHERE key='save'\").fetchone(); print(r[0] if r else '')"
    ${data}/settings.sqlite OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read the store: ${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A player with progress: a first run makes the record, a second loads and saves it.
execute_process(COMMAND ${PROGRAM} --headless --size 108x192 --frames 30 --data-dir ${data} --assets ${WORK}/assets
                --clock 2026-12-23T10:00:00 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game does not run on the shipped content (status ${rc})")
endif()
stored_save(before)
if(before STREQUAL "")
  message(FATAL_ERROR "the first run saved no record")
endif()

# name | file | how it is broken | text the message must name
set(cases
  "truncated catalogue|data/structures.json|truncate|data/structures.json"
  "empty catalogue|data/structures.json|empty-list|/structureData"
  "truncated diary|data/diary.json|truncate|data/diary.json"
  "main scene not JSON|scenes/GameManager.scene.json|truncate|scenes/GameManager.scene.json"
  "island scene not JSON|scenes/Greenland.scene.json|truncate|scenes/Greenland.scene.json"
  "misspelt field|scenes/GameManager.scene.json|misspell|orthographicSise")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 target)
  list(GET parts 2 how)
  list(GET parts 3 named)
  set(path ${WORK}/assets/${target})
  file(READ ${path} original)
  if(how STREQUAL "truncate")
    string(LENGTH "${original}" length)
    math(EXPR half "${length} / 2")
    string(SUBSTRING "${original}" 0 ${half} broken)
  elseif(how STREQUAL "empty-list")
    execute_process(COMMAND ${PYTHON} -c
      "import json,sys; d=json.load(open(sys.argv[1])); d['structureData']=[]; sys.stdout.write(json.dumps(d))"
      ${path} OUTPUT_VARIABLE broken)
  else()
    string(REGEX REPLACE "\"orthographicSize\"" "\"orthographicSise\"" broken "${original}")
  endif()
  if(broken STREQUAL original)
    message(FATAL_ERROR "${name}: the case did not change ${target}")
  endif()
  file(WRITE ${path} "${broken}")

  execute_process(COMMAND ${PROGRAM} --strict --assets ${WORK}/assets RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}${err}" "${named}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${name}: the strict check gave status ${rc} and did not name ${named}:\n${out}${err}")
  endif()

  if(NOT how STREQUAL "misspell")
    execute_process(COMMAND ${PROGRAM} --headless --size 108x192 --frames 60 --data-dir ${data} --assets ${WORK}/assets
                    --clock 2026-12-24T10:00:00 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(FIND "${err}" "content is broken and it cannot run: " at)
    string(FIND "${err}" "${named}" namedAt)
    if(NOT rc EQUAL 3 OR at EQUAL -1 OR namedAt EQUAL -1)
      message(FATAL_ERROR "${name}: the game ended with status ${rc} without naming ${named}:\n${err}")
    endif()
    stored_save(after)
    if(NOT after STREQUAL before)
      message(FATAL_ERROR "${name}: the record changed although the content was broken:\n${before}\n${after}")
    endif()
  endif()
  file(WRITE ${path} "${original}")
endforeach()
message(STATUS "every broken file was caught")
