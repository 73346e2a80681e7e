# Builds the probes of one engine or command-line target (PREFIX names them,
# PROBES lists them, comma-separated) in BUILD_DIR: the probes of Qt Core and
# of the target's own part must build, every other one must fail with the
# text that says why, not with any other error. READER is who the fence
# keeps out ("the engine").
#
# Each probe is compiled by its own command of the build's
# compile_commands.json, so that tests of several targets run at once
# without two builds in one tree.
set(database_file ${BUILD_DIR}/compile_commands.json)
if(NOT EXISTS ${database_file})
  message(FATAL_ERROR "${database_file} is missing: the probes are compiled by its commands")
endif()
file(READ ${database_file} database)
string(JSON count LENGTH "${database}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON command GET "${database}" ${index} command)
  if(command MATCHES "/${PREFIX}([a-z-]+)\\.dir/")
    set(command_${CMAKE_MATCH_1} "${command}")
    string(JSON directory_${CMAKE_MATCH_1} GET "${database}" ${index} directory)
  endif()
endforeach()

function(build_probe probe result_var output_var)
  if(NOT DEFINED command_${probe})
    message(FATAL_ERROR "${PREFIX}${probe} has no command in ${database_file}")
  endif()
  separate_arguments(arguments UNIX_COMMAND "${command_${probe}}")
  list(FIND arguments -o at)
  math(EXPR at "${at} + 1")
  list(GET arguments ${at} object)
  get_filename_component(object_directory ${object} DIRECTORY)
  file(MAKE_DIRECTORY ${directory_${probe}}/${object_directory})
  execute_process(
    COMMAND ${arguments}
    WORKING_DIRECTORY ${directory_${probe}}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

set(qt_widgets "The engine links Qt Core only: no Qt Widgets header here")
set(expected_widgets-by-name "${qt_widgets}")
set(expected_widgets-by-module "${qt_widgets}")
set(expected_gui-by-module "The engine links Qt Core only: no Qt Gui header here")
set(expected_includes-browser "browser/hauptu.h is window code: ${READER} never includes it")
set(expected_includes-gui "gui/dialogs.h is window code: ${READER} never includes it")
set(expected_includes-info "info/Infou.h is window code: ${READER} never includes it")
set(expected_includes-resources "resources/resources.h is window code: ${READER} never includes it")
set(expected_includes-cli "cli/commandline.h is command-line code: ${READER} never includes it")

string(REPLACE "," ";" probes "${PROBES}")
if(NOT probes)
  message(FATAL_ERROR "no probes given (PROBES)")
endif()
foreach(probe IN LISTS probes)
  build_probe(${probe} result output)
  if(NOT DEFINED expected_${probe})
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${PREFIX}${probe} does not build, although ${READER} may include all it does:\n${output}")
    endif()
    continue()
  endif()
  if(result EQUAL 0)
    message(FATAL_ERROR "${PREFIX}${probe} builds: ${READER} reaches what its fence keeps out")
  endif()
  string(FIND "${output}" "${expected_${probe}}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${PREFIX}${probe} fails, but not with \"${expected_${probe}}\":\n${output}")
  endif()
endforeach()
list(LENGTH probes count)
message(STATUS "${PREFIX}*: the ${count} probes build or stop as the fence says")
