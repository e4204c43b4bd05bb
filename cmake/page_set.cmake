# The page set compiled into the program: ui/ built with npm (or a ready
# folder), written as one C++ source of bytes (the table that
# src/platform/embedded_assets.hpp declares), compiled into the window back end.
set(QUILLPAD_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
# A ready page set to embed instead of building ui/ (for working on the shell alone).
set(QUILLPAD_UI_DIST_OVERRIDE "" CACHE PATH "Embed this folder instead of building ui/")

#   quillpad_embed_page_set(<output .cpp>)
function(quillpad_embed_page_set output)
  if(QUILLPAD_UI_DIST_OVERRIDE)
    file(GLOB_RECURSE ui_inputs CONFIGURE_DEPENDS ${QUILLPAD_UI_DIST_OVERRIDE}/*)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DASSET_DIR=${QUILLPAD_UI_DIST_OVERRIDE} -DOUTPUT=${output}
              -P ${CMAKE_SOURCE_DIR}/cmake/embed_assets.cmake
      DEPENDS ${ui_inputs} ${CMAKE_SOURCE_DIR}/cmake/embed_assets.cmake
              ${CMAKE_SOURCE_DIR}/cmake/byte_array.cmake
      COMMENT "Embedding page set from ${QUILLPAD_UI_DIST_OVERRIDE}")
    return()
  endif()
  find_program(NPM npm REQUIRED)
  # The page set's sources and build files; node_modules is left out of the
  # glob because walking it on every build would cost seconds.
  file(GLOB ui_inputs LIST_DIRECTORIES false CONFIGURE_DEPENDS ${QUILLPAD_UI_DIR}/*)
  file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS ${QUILLPAD_UI_DIR}/src/* ${QUILLPAD_UI_DIR}/public/*)
  list(APPEND ui_inputs ${ui_sources})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DUI_DIR=${QUILLPAD_UI_DIR} -DNPM=${NPM} -DOUTPUT=${output}
            -DEMBED_SCRIPT=${CMAKE_SOURCE_DIR}/cmake/embed_assets.cmake
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_ui_build.cmake
    DEPENDS ${ui_inputs} ${CMAKE_SOURCE_DIR}/cmake/embed_assets.cmake
            ${CMAKE_SOURCE_DIR}/cmake/embed_ui_build.cmake ${CMAKE_SOURCE_DIR}/cmake/byte_array.cmake
    COMMENT "Building and embedding the page set (ui/)")
endfunction()
