# The GTK back end, the embedded page set and the `quillpad` executable.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

include(${CMAKE_SOURCE_DIR}/cmake/page_set.cmake)
set(EMBEDDED_ASSETS_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
quillpad_embed_page_set(${EMBEDDED_ASSETS_SOURCE})

# The tray picture, compiled in like the page set.
set(TRAY_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/tray_icon_png.cpp)
add_custom_command(OUTPUT ${TRAY_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/icons/quillpad-32.png
          -DOUTPUT=${TRAY_ICON_SOURCE} -DHEADER=platform/gtk/tray_icon_png.hpp
          -DFUNCTION=tray_icon_png -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/icons/quillpad-32.png ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
          ${CMAKE_SOURCE_DIR}/cmake/byte_array.cmake
  COMMENT "Embedding the tray picture")

# The back end implements the platform interface and knows nothing of the core above it.
quillpad_layer(gtk FOLDER platform/gtk DEPENDS base platform os logging text
  LIBS PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::X11)
target_sources(quillpad_gtk PRIVATE ${EMBEDDED_ASSETS_SOURCE} ${TRAY_ICON_SOURCE})

add_executable(quillpad ${CMAKE_SOURCE_DIR}/src/main.cpp ${CMAKE_SOURCE_DIR}/src/run.cpp)
target_compile_options(quillpad PRIVATE -Wall -Wextra)
target_link_libraries(quillpad PRIVATE quillpad_gtk quillpad_core)

include(${CMAKE_SOURCE_DIR}/cmake/install.cmake)

# The test variant lives in its own executable, so that a build folder shared
# by the run and test commands never hands the hook to the program users start.
if(QUILLPAD_TEST_HOOKS)
  file(GLOB TEST_HOOK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/gtk/test_hooks/*.cpp)
  add_executable(quillpad-testhooks ${TEST_HOOK_SOURCES} ${CMAKE_SOURCE_DIR}/src/run.cpp)
  target_compile_options(quillpad-testhooks PRIVATE -Wall -Wextra)
  target_link_libraries(quillpad-testhooks PRIVATE quillpad_gtk quillpad_core
    PkgConfig::GTK3 PkgConfig::WEBKIT)
endif()

if(QUILLPAD_BUILD_TESTS)
  enable_testing()
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/e2e ${CMAKE_BINARY_DIR}/tests/e2e)
endif()
