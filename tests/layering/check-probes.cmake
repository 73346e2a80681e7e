# Builds the probes of one engine target (PREFIX names them) in BUILD_DIR:
# the Qt Core probe must build, and each Qt Widgets or Gui probe must fail
# with the error that says why, not with any other.
function(build_probe probe result_var output_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PREFIX}${probe}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

build_probe(qt-core result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Qt Core does not build in ${PREFIX}qt-core:\n${output}")
endif()

set(expected_widgets-by-name "QWidget: No such file or directory")
set(expected_widgets-by-module "The engine links Qt Core only: no Qt Widgets header here")
set(expected_gui-by-module "The engine links Qt Core only: no Qt Gui header here")
foreach(probe widgets-by-name widgets-by-module gui-by-module)
  build_probe(${probe} result output)
  if(result EQUAL 0)
    message(FATAL_ERROR "${PREFIX}${probe} builds: the engine target reaches Qt beyond Core")
  endif()
  string(FIND "${output}" "${expected_${probe}}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${PREFIX}${probe} fails, but not with \"${expected_${probe}}\":\n${output}")
  endif()
endforeach()
