# Builds the probes of one engine or command-line target (PREFIX names them,
# PROBES lists them, comma-separated) in BUILD_DIR: the probes of Qt Core and
# of the target's own part must build, every other one must fail with the
# text that says why, not with any other error. READER is who the fence
# keeps out ("the engine").
function(build_probe probe result_var output_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PREFIX}${probe}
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
