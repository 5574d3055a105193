# The program's libraries, one for each folder of src/, and its two programs,
# defined once here. The program's build makes them as they are; the tests
# make them again with the sanitizers (suffix _asan), and the fuzz target's
# own build with libFuzzer's instrumentation, each with the same sources.
#
# Only the layers that use the toolkit see it: its include paths,
# definitions and libraries come with the kavoru_toolkit target, never with
# the folder, so that the layers below (safefile, drawingfile, filemessages,
# geometry, history, picture, editing, the export) cannot include it by mistake.

set(KAVORU_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

# A library of the .cpp files of src/FOLDER, named kavoru_FOLDER${suffix},
# its headers reached as "FOLDER/name.h".
function(kavoru_folder_library folder suffix)
  file(GLOB sources CONFIGURE_DEPENDS ${KAVORU_SOURCE_DIR}/src/${folder}/*.cpp)
  set(target kavoru_${folder}${suffix})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${KAVORU_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARGN})
endfunction()

# The warnings, the optimization level of the build that this suffix names
# (KAVORU_OPTIMIZE_asan), for the target alone, and its flags
# (KAVORU_FLAGS_asan: the sanitizers), which go on to whatever links the
# target, the tests among them.
function(kavoru_flags suffix)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -Wall -Wextra ${KAVORU_OPTIMIZE${suffix}})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE ${KAVORU_FLAGS${suffix}})
      target_link_options(${target} PRIVATE ${KAVORU_FLAGS${suffix}})
    else()
      target_compile_options(${target} PUBLIC ${KAVORU_FLAGS${suffix}})
      target_link_options(${target} PUBLIC ${KAVORU_FLAGS${suffix}})
    endif()
  endforeach()
endfunction()

# The libraries of the layers without the toolkit, by folder: kavoru_FOLDER.
set(KAVORU_FOLDER_LIBRARIES safefile drawingfile filemessages geometry history drafts picture editing export)

# The layers without the toolkit, and kavoru-export. Needs Cairo's
# PkgConfig::CAIRO target.
function(kavoru_add_plain_targets suffix)
  # The drawing itself: headers alone.
  add_library(kavoru_drawing${suffix} INTERFACE)
  target_include_directories(kavoru_drawing${suffix} INTERFACE ${KAVORU_SOURCE_DIR}/src)
  kavoru_folder_library(safefile "${suffix}")
  kavoru_folder_library(drawingfile "${suffix}" kavoru_drawing${suffix} kavoru_safefile${suffix})
  kavoru_folder_library(filemessages "${suffix}" kavoru_safefile${suffix})
  kavoru_folder_library(geometry "${suffix}")
  kavoru_folder_library(history "${suffix}" kavoru_drawing${suffix})
  kavoru_folder_library(drafts "${suffix}" kavoru_drawingfile${suffix} kavoru_filemessages${suffix}
                        kavoru_safefile${suffix})
  kavoru_folder_library(picture "${suffix}" kavoru_drawing${suffix} kavoru_geometry${suffix})
  kavoru_folder_library(editing "${suffix}" kavoru_drawing${suffix} kavoru_geometry${suffix} kavoru_picture${suffix})

  # The export's drawing and encoding; its entry point is the program's.
  set(exportlib kavoru_export${suffix})
  add_library(${exportlib} STATIC ${KAVORU_SOURCE_DIR}/src/export/render.cpp
              ${KAVORU_SOURCE_DIR}/src/export/imagefile.cpp)
  target_include_directories(${exportlib} PUBLIC ${KAVORU_SOURCE_DIR}/src)
  target_link_libraries(${exportlib} PUBLIC kavoru_drawingfile${suffix} kavoru_geometry${suffix}
                        kavoru_picture${suffix} kavoru_editing${suffix} PkgConfig::CAIRO)

  set(program kavoru-export${suffix})
  add_executable(${program} ${KAVORU_SOURCE_DIR}/src/export/main.cpp)
  target_link_libraries(${program} PRIVATE ${exportlib} kavoru_filemessages${suffix})
  target_compile_definitions(${program} PRIVATE KAVORU_VERSION="${PROJECT_VERSION}")

  kavoru_flags("${suffix}" kavoru_safefile${suffix} kavoru_drawingfile${suffix} kavoru_filemessages${suffix}
               kavoru_geometry${suffix} kavoru_history${suffix} kavoru_drafts${suffix} kavoru_picture${suffix}
               kavoru_editing${suffix} ${exportlib}
               ${program})
endfunction()

# The units that include Xlib's headers compile alone, outside the unity
# batches, in every folder that builds them: Xlib's macros (None, Status,
# Bool) would change the code of the files after them in a batch. Called
# once every folder is added.
function(kavoru_xlib_units_alone)
  file(GLOB_RECURSE units CONFIGURE_DEPENDS ${KAVORU_SOURCE_DIR}/src/*.cpp
       ${KAVORU_SOURCE_DIR}/tests/*.cpp ${KAVORU_SOURCE_DIR}/bench/*.cpp)
  set(alone "")
  foreach(unit ${units})
    file(STRINGS ${unit} xlib REGEX "^#include <(X11/|gdk/gdkx\\.h)")
    if(xlib)
      list(APPEND alone ${unit})
    endif()
  endforeach()
  get_directory_property(folders DIRECTORY ${CMAKE_SOURCE_DIR} SUBDIRECTORIES)
  set_source_files_properties(${alone} DIRECTORY ${CMAKE_SOURCE_DIR} ${folders}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The toolkit's headers that most of the units that use it include, parsed
# once per build into a precompiled header: each of those units otherwise
# spends seconds on them. Only headers that define no X11 macros (None,
# Status, Bool), which would change the code that follows them.
set(KAVORU_TOOLKIT_PCH
  <wx/app.h> <wx/button.h> <wx/colour.h> <wx/dialog.h> <wx/filedlg.h> <wx/filename.h>
  <wx/frame.h> <wx/glcanvas.h> <wx/html/helpctrl.h> <wx/listbox.h> <wx/menu.h> <wx/msgdlg.h>
  <wx/sizer.h> <wx/slider.h> <wx/spinctrl.h> <wx/stattext.h> <wx/string.h> <wx/textctrl.h>
  <wx/toolbar.h> <gtk/gtk.h> <algorithm> <functional> <string> <vector>)

# The layers that use the toolkit, in one library (the window, the canvas,
# the dialogs, start-up), and, in the program's own build (no suffix),
# kavoru. Needs kavoru_toolkit and the plain targets of the same suffix.
function(kavoru_add_toolkit_targets suffix)
  # The entry point (src/main) stands on top: nothing else includes from it.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${KAVORU_SOURCE_DIR}/src/platform/*.cpp ${KAVORU_SOURCE_DIR}/src/triangle/*.cpp
       ${KAVORU_SOURCE_DIR}/src/dialogs/*.cpp ${KAVORU_SOURCE_DIR}/src/openglcanvas/*.cpp
       ${KAVORU_SOURCE_DIR}/src/mainframe/*.cpp ${KAVORU_SOURCE_DIR}/src/pictureout/*.cpp
       ${KAVORU_SOURCE_DIR}/src/startup/*.cpp)
  file(GLOB entry CONFIGURE_DEPENDS ${KAVORU_SOURCE_DIR}/src/main/*.cpp)

  set(core kavoru_core${suffix})
  add_library(${core} STATIC ${sources})
  target_include_directories(${core} PUBLIC ${KAVORU_SOURCE_DIR}/src)
  target_link_libraries(${core} PUBLIC kavoru_drawingfile${suffix} kavoru_filemessages${suffix}
                        kavoru_geometry${suffix} kavoru_history${suffix} kavoru_drafts${suffix} kavoru_picture${suffix}
                        kavoru_editing${suffix} kavoru_export${suffix} kavoru_toolkit)
  target_compile_definitions(${core} PRIVATE KAVORU_DATA_FROM_BIN="${KAVORU_DATA_FROM_BIN}")
  target_precompile_headers(${core} PRIVATE ${KAVORU_TOOLKIT_PCH})

  kavoru_flags("${suffix}" ${core})
  if(NOT suffix STREQUAL "")
    return()
  endif()
  add_executable(kavoru ${entry})
  target_link_libraries(kavoru PRIVATE ${core})
  target_compile_definitions(kavoru PRIVATE KAVORU_VERSION="${PROJECT_VERSION}")
  kavoru_flags("" kavoru)
endfunction()
