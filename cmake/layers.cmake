# One library per subsystem folder of src/. A layer names the layers below it
# that it uses; it links them and may include nothing else, so an include that
# reaches upward stops the configure step, even for a header-only use.
#
#   quillpad_layer(<name> [FOLDER <dir under src/>] [HEADER_ONLY] [OS_SPECIFIC]
#                  [DEPENDS <layers below>...] [LIBS <outside libraries>...])
#
# OS_SPECIFIC: the folder's own sources plus those of its posix/ or win32/
# subfolder, whichever this build is for.

function(_quillpad_layer_of_include include out)
  string(REGEX MATCH "^[^/]+/[^/]+" two "${include}")
  string(REGEX MATCH "^[^/]+" first "${include}")
  get_property(folders GLOBAL PROPERTY QUILLPAD_LAYER_FOLDERS)
  # A nested folder that is a layer of its own (platform/gtk) wins over its parent.
  foreach(candidate "${two}" "${first}")
    list(FIND folders "${candidate}" at)
    if(at GREATER -1)
      get_property(layer GLOBAL PROPERTY QUILLPAD_LAYER_FOR_${candidate})
      set(${out} "${layer}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(_quillpad_check_includes name folder allowed)
  file(GLOB_RECURSE files ${CMAKE_SOURCE_DIR}/src/${folder}/*.hpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${file})
    _quillpad_layer_of_include("${rel}" owner)
    if(NOT owner STREQUAL name)
      continue()  # a nested layer's file is checked with that layer
    endif()
    file(STRINGS ${file} lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" include "${line}")
      _quillpad_layer_of_include("${include}" target_layer)
      if(target_layer AND NOT target_layer IN_LIST allowed)
        message(FATAL_ERROR "src/${rel} includes ${include}: layer `${name}` may use only ${allowed}")
      endif()
    endforeach()
  endforeach()
endfunction()

function(quillpad_layer name)
  cmake_parse_arguments(L "HEADER_ONLY;OS_SPECIFIC" "FOLDER" "DEPENDS;LIBS" ${ARGN})
  if(NOT L_FOLDER)
    set(L_FOLDER ${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLPAD_LAYER_FOLDERS ${L_FOLDER})
  set_property(GLOBAL PROPERTY QUILLPAD_LAYER_FOR_${L_FOLDER} ${name})

  set(allowed ${name})
  foreach(dep IN LISTS L_DEPENDS)
    get_property(below GLOBAL PROPERTY QUILLPAD_LAYER_ALLOWED_${dep})
    if(NOT below)
      message(FATAL_ERROR "layer `${name}` depends on `${dep}`, which is not declared below it")
    endif()
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY QUILLPAD_LAYER_ALLOWED_${name} ${allowed})

  set(target quillpad_${name})
  list(TRANSFORM L_DEPENDS PREPEND quillpad_ OUTPUT_VARIABLE dep_targets)
  if(L_HEADER_ONLY)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${dep_targets} ${L_LIBS})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${L_FOLDER}/*.cpp)
    if(L_OS_SPECIFIC)
      if(WIN32)
        set(os_folder win32)
      else()
        set(os_folder posix)
      endif()
      file(GLOB os_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${L_FOLDER}/${os_folder}/*.cpp)
      list(APPEND sources ${os_sources})
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_link_libraries(${target} PUBLIC ${dep_targets} ${L_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLPAD_LAYERS ${name})
  set_property(GLOBAL PROPERTY QUILLPAD_LAYER_FOLDER_OF_${name} ${L_FOLDER})
endfunction()

# Checks every declared layer's includes; call once all layers are declared,
# so that an include of a layer declared later is seen as reaching upward.
function(quillpad_check_layers)
  get_property(layers GLOBAL PROPERTY QUILLPAD_LAYERS)
  foreach(name IN LISTS layers)
    get_property(folder GLOBAL PROPERTY QUILLPAD_LAYER_FOLDER_OF_${name})
    get_property(allowed GLOBAL PROPERTY QUILLPAD_LAYER_ALLOWED_${name})
    _quillpad_check_includes(${name} ${folder} "${allowed}")
  endforeach()
endfunction()

# A layer this build leaves out (the GTK back end of a sanitizer build): its
# folder is still known, so that its files are not taken for its parent's.
function(quillpad_unbuilt_layer name)
  cmake_parse_arguments(L "" "FOLDER" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUILLPAD_LAYER_FOLDERS ${L_FOLDER})
  set_property(GLOBAL PROPERTY QUILLPAD_LAYER_FOR_${L_FOLDER} ${name})
endfunction()
