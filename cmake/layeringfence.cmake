# Fences that make the include rules between the three parts a matter of the
# build: a target that must not reach a header finds, before its real include
# path, a stand-in of the same name whose #error says why, so its build stops
# there, with the same text under every compiler.
#
# The stand-ins are written at configure time under the build tree; a header
# added to a fenced folder is picked up when CMake runs again, which the
# build does by itself (CONFIGURE_DEPENDS).

# teilomat_write_fence(FENCE READER
#                      [WINDOW folder...] [COMMAND_LINE folder...]
#                      [QT_MODULES module...])
# Writes into the directory FENCE a stand-in for
# - every header below the WINDOW and COMMAND_LINE source folders (src/gui,
#   resources, ...), by the path a target includes it by: from src/ for the
#   folders there, from the top folder for the others;
# - every header of the Qt modules given (Gui, Widgets) by a class's bare
#   name (<QWidget>, <QImage>), which READER's include path lacks, so that
#   it stops on this text rather than on the compiler's "not found".
# READER names who must not include them ("the engine"). Stand-ins written
# earlier that are no longer wanted, such as those of a deleted header, go.
function(teilomat_write_fence fence reader)
  cmake_parse_arguments(ARG "" "" "WINDOW;COMMAND_LINE;QT_MODULES" ${ARGN})
  set(written)
  foreach(part WINDOW COMMAND_LINE)
    if(part STREQUAL WINDOW)
      set(code "window code")
    else()
      set(code "command-line code")
    endif()
    foreach(folder IN LISTS ARG_${part})
      file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
      foreach(header IN LISTS headers)
        string(REGEX REPLACE "^src/" "" included_as ${header})
        file(CONFIGURE OUTPUT ${fence}/${included_as} @ONLY CONTENT
"// Written by cmake/layeringfence.cmake: ${reader} finds this stand-in
// before ${header}.
#error \"${included_as} is ${code}: ${reader} never includes it (CONTRIBUTING.md, Layout of the code)\"
")
        list(APPEND written ${fence}/${included_as})
      endforeach()
    endforeach()
  endforeach()
  foreach(module IN LISTS ARG_QT_MODULES)
    get_target_property(directories Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER directories INCLUDE REGEX "/Qt${module}$")
    foreach(directory IN LISTS directories)
      file(GLOB names RELATIVE ${directory} ${directory}/Q*)
      list(FILTER names INCLUDE REGEX "^Q[A-Za-z0-9]+$")
      foreach(name IN LISTS names)
        file(CONFIGURE OUTPUT ${fence}/${name} @ONLY CONTENT
"// Written by cmake/layeringfence.cmake: stands in for <${name}> of Qt ${module}.
#error \"The engine links Qt Core only: no Qt ${module} header here. Window code lives outside the engine's folders.\"
")
        list(APPEND written ${fence}/${name})
      endforeach()
    endforeach()
  endforeach()
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${fence}/*)
  foreach(file IN LISTS present)
    if(NOT file IN_LIST written)
      file(REMOVE ${file})
    endif()
  endforeach()
endfunction()
